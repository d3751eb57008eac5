// zcv compare [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] [--fast]

#include "CompareOutput.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/CompareJob.h"

namespace zcv::cli {

// Compares a unit with the backup in a folder and prints the differences. The options are gathered
// into a CompareRequest, which the job passes to runCompare on the session's line thread. Back on
// the main thread, the result is either a Comparison, printed on standard output, or an outcome
// whose text goes to standard error. The exit status combines the outcome with the number of
// differences.
int runCompareCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("recipes-only"),
                      QStringLiteral("Compare the recipes only, not the system parameters.")});
    parser.addOption({QStringLiteral("select"),
                      QStringLiteral("Compare these recipes only, such as 1,3,5-9."),
                      QStringLiteral("LIST")});
    parser.addOption({QStringLiteral("up-to"), QStringLiteral("Compare recipes 1 to N only."),
                      QStringLiteral("N")});
    parser.addFastOption();
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    CompareRequest request;
    request.folder = parser.required(QStringLiteral("dir"));
    const RecipeSelection selection = parser.recipeSelection();
    // The selection is copied into the function, so the request does not depend on the local
    // variable.
    request.chosen = [selection](int r) { return selection.isChosen(r); };
    request.recipesOnly = parser.isSet(QStringLiteral("recipes-only"));
    request.mode = parser.transferMode();
    const PortChoice port = parser.port(env.configPath);

    CliSession session(env);
    // Makes Ctrl+C stop the job as a cancel. A Cancelled outcome after it still prints "zcv:
    // interrupted".
    session.setCtrlCCancels(true);
    // Standard output is the result; a text that ends the compare early goes to standard error.
    session.setStatusPrinted(false);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    const CompareResult result =
        session.run<CompareResult>([&](JobContext& ctx) { return runCompare(ctx, request); });
    const JobOutcome& outcome = result.outcome();
    // Null when the job ended without a comparison, so it is tested before each use.
    const Comparison* comparison = result.value();
    if (comparison) {
        printComparison(env.console, *comparison);
    } else if (!outcome.text().isEmpty() && !session.portFailed()) {
        env.console.error(outcome.text());
    }
    // Called even after a comparison was printed, since it also writes the hint for an outcome
    // that did not succeed.
    const int status = session.finish(outcome);
    // Differences turn a successful run into exit 1: three differences give 1, none gives the
    // status from finish.
    return comparison && comparison->differences() > 0 ? int(ExitJobFailed) : status;
}

} // namespace zcv::cli
