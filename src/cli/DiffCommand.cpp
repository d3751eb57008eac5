// zcv diff DIR_A DIR_B [--recipes-only]

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/BackupDiff.h"

namespace zcv::cli {

// Compares two backup folders with each other, with no session or port involved. The differences
// go to standard output line by line, followed by a summary. Exit 1 stands for differences as well
// as for a comparison that could not be made; only the latter writes to standard error here.
int runDiffCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addOption({QStringLiteral("recipes-only"),
                      QStringLiteral("Compare the recipes only, not the system parameters.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    // The order matters for the reader: the first folder is passed on as the left side of the
    // comparison, the second as the right.
    const QStringList dirs = parser.positional(2, QStringLiteral("DIR_A and DIR_B"));
    const bool recipesOnly = parser.isSet(QStringLiteral("recipes-only"));

    const Result<Comparison> diff = compareBackupFolders(dirs.at(0), dirs.at(1), recipesOnly);
    if (!diff) {
        env.console.error(QStringLiteral("zcv: %1").arg(diff.text()));
        return ExitJobFailed;
    }
    for (const QString& line : backupDiffLines(*diff)) {
        env.console.print(line);
    }
    const int differences = diff->differences();
    // Printed for zero differences too, so a successful comparison does not end silently.
    env.console.print(differenceSummary(differences));
    return differences > 0 ? ExitJobFailed : ExitSuccess;
}

} // namespace zcv::cli
