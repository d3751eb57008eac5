// zcv mixlog [--port PORT] --file FILE

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "mixlog/MixLogJob.h"

namespace zcv::cli {

// Settles the whole command line first, then opens the port and runs the download as a job. FILE
// is not handed to the job: it is stored as the answer to the save prompt, so it has to be set
// before runJob. A port that does not open ends the command before the job starts.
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
    const QString file = parser.required(QStringLiteral("file"));
    const PortChoice port = parser.port(env.configPath);

    CliSession session(env);
    session.setCtrlCCancels(true);
    session.prompts().setSaveFile(file);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    return session.runJob([](JobContext& ctx) { return downloadMixLog(ctx).outcome(); });
}

} // namespace zcv::cli
