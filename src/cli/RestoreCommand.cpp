// zcv restore [--port PORT] --dir DIR [--recipes-only]

#include "Subcommand.h"
#include "SubcommandParser.h"

namespace zcv::cli {

int runRestoreCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("recipes-only"),
                      QStringLiteral("Restore the recipes only, not the system parameters.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    parser.required(QStringLiteral("dir"));
    parser.port(env.configPath);
    return notAvailableYet(command, env);
}

} // namespace zcv::cli
