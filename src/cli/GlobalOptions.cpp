/*
 * Strips the options in front of the subcommand from the argument list and stores them in
 * GlobalOptions. The scan stops at the first argument it does not know, so whatever follows is
 * left for the subcommand. A repeated --trace replaces the earlier file.
 */
#include "GlobalOptions.h"

#include "ExitStatus.h"

namespace zcv::cli {
namespace {

const QString Trace = QStringLiteral("--trace");
const QString Quiet = QStringLiteral("--quiet");

} // namespace

QStringList takeGlobalOptions(const QStringList& arguments, GlobalOptions& options)
{
    qsizetype i = 0;
    while (i < arguments.size()) {
        const QString& a = arguments[i];
        if (a == Quiet) {
            options.quiet = true;
            ++i;
        } else if (a == Trace) {
            // The bounds test comes first and guards the access to the next element. That element
            // is taken as it stands, so "--trace --quiet" names a file "--quiet".
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                throw UsageError(QStringLiteral("--trace needs a file"));
            }
            options.traceFile = arguments[i + 1];
            i += 2;
        } else if (a.startsWith(Trace + QLatin1Char('='))) {
            // Skips the option and its "=": for "--trace=run.log" that is 7 + 1 characters,
            // leaving "run.log".
            options.traceFile = a.mid(Trace.size() + 1);
            if (options.traceFile.isEmpty()) {
                throw UsageError(QStringLiteral("--trace needs a file"));
            }
            ++i;
        } else {
            break;
        }
    }
    // When every argument was a global option, i equals the size and the result is an empty list.
    return arguments.mid(i);
}

QString globalOptionsHelp()
{
    return QStringLiteral(
        "Options before COMMAND apply to every command:\n"
        "  --trace FILE   write every byte on the line, both ways, with its time to FILE\n"
        "                 (the password masked); jobs also take it after COMMAND\n"
        "  --quiet        no progress output");
}

} // namespace zcv::cli
