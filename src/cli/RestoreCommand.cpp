// zcv restore [--port PORT] --dir DIR [--recipes-only]

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/ParameterTables.h"
#include "backup/RestoreRuns.h"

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
    const QString dir = parser.required(QStringLiteral("dir"));
    const PortChoice port = parser.port(env.configPath);
    const bool recipesOnly = parser.isSet(QStringLiteral("recipes-only"));

    InitParameterTables();
    CliSession session(env);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    return session.runJob([&](JobContext& ctx) { return runRestore(ctx, dir, recipesOnly); });
}

} // namespace zcv::cli
