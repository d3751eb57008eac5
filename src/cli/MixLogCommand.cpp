// zcv mixlog [--port PORT] --file FILE

#include "Subcommand.h"
#include "SubcommandParser.h"

namespace zcv::cli {

int runMixLogCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("file"),
                      QStringLiteral("Log file the mix log is appended to."),
                      QStringLiteral("FILE")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    parser.required(QStringLiteral("file"));
    parser.port(env.configPath);
    return notAvailableYet(command, env);
}

} // namespace zcv::cli
