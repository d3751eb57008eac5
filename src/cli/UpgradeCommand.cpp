// zcv upgrade [--port PORT] --image FILE [--yes]

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "upgrade/UpgradeJob.h"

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
    // Takes no positional arguments; the image is named only through its option.
    parser.positional(0, {});
    const QString image = parser.required(QStringLiteral("image"));
    const PortChoice port = parser.port(env.configPath);

    CliSession session(env);
    // Set before the job starts, so that the file it opens is the one given with --image.
    session.prompts().setOpenFile(image);
    if (parser.isSet(QStringLiteral("yes"))) {
        // With --yes questions are answered OK and the wait after messages is not switched on, so
        // the two settings exclude each other.
        session.prompts().setConfirmAnswer(true);
    } else {
        session.prompts().setWaitAfterMessages(true); // the operator instructions
    }
    if (!session.openPort(port)) {
        // A port that does not open counts as a failed job, not as a usage error, and the upgrade
        // is not started.
        return ExitJobFailed;
    }
    return session.runJob(runUpgrade);
}

} // namespace zcv::cli
