// zcv history --dir DIR

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/HistoryListing.h"

namespace zcv::cli {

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
    QList<QStringList> rows{{QStringLiteral("ENTRY"), QStringLiteral("KIND"),
                             QStringLiteral("UNIT"), QStringLiteral("RECIPES")}};
    rows.append(listing->rows);
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            widths[i] = qMax(widths[i], row[i].size());
        }
    }
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            cells.append(i + 1 < row.size() ? row[i].leftJustified(widths[i]) : row[i]);
        }
        env.console.print(cells.join(QStringLiteral("  ")));
    }
    if (const Result<void>& settled = listing->settled; !settled) {
        env.console.error(QStringLiteral("zcv: %1").arg(settled.text()));
        return ExitJobFailed;
    }
    return ExitSuccess;
}

} // namespace zcv::cli
