// zcv history --dir DIR

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "app/TextTable.h"
#include "backup/HistoryListing.h"

namespace zcv::cli {

// Lists the history of a backup folder as a table on standard output, without opening a port. The
// listing carries two results: the rows, and a separate settled state that can fail although rows
// were obtained.
int runHistoryCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    const QString dir = parser.required(QStringLiteral("dir"));

    const Result<HistoryListing> listing = listBackupHistory(dir);
    if (!listing) {
        env.console.error(QStringLiteral("zcv: %1").arg(listing.text()));
        return ExitJobFailed;
    }
    // The headings are the first row of the same table, so they are aligned together with the
    // entries.
    QList<QStringList> rows{{QStringLiteral("ENTRY"), QStringLiteral("KIND"),
                             QStringLiteral("UNIT"), QStringLiteral("RECIPES")}};
    rows.append(listing->rows);
    for (const QString& line : alignedRows(rows)) {
        env.console.print(line);
    }
    // Checked after the table is printed, so a failure here still leaves the user the rows, with
    // the reason on standard error and exit 1.
    if (const Result<void>& settled = listing->settled; !settled) {
        env.console.error(QStringLiteral("zcv: %1").arg(settled.text()));
        return ExitJobFailed;
    }
    return ExitSuccess;
}

} // namespace zcv::cli
