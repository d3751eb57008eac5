// zcv upgrade [--port PORT] --image FILE [--yes]

#include "Subcommand.h"
#include "SubcommandParser.h"

namespace zcv::cli {

int runUpgradeCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("image"), QStringLiteral("Firmware image file (*.bin)."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("yes"), QStringLiteral("Answer OK to every question instead of asking.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    parser.required(QStringLiteral("image"));
    parser.port(env.configPath);
    return notAvailableYet(command, env);
}

} // namespace zcv::cli
