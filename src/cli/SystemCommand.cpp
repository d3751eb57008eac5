// zcv system set --dir DIR NAME=VALUE...

#include "BackupEditCommand.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/BackupEdits.h"

namespace zcv::cli {

// Reads the command line first and leaves the edit to runBackupEdit(), whose result becomes the
// exit status. The function passed to it applies the values to the opened backup.
int runSystemSetCommand(const Subcommand& command, const QStringList& arguments,
                        CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    // Asked for after the help has been dealt with, and before --dir: if both are missing, the
    // message names NAME=VALUE.
    const QStringList args = parser.positionalAtLeast(1, QStringLiteral("NAME=VALUE"));
    const QString dir = parser.required(QStringLiteral("dir"));
    const QList<NamedValue> values = namedValueArguments(args);
    return runBackupEdit(dir, env,
                         [&](EditableBackup& backup) { return setSystemValues(backup, values); });
}

} // namespace zcv::cli
