// zcv report system SOURCE DEST

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "reports/ReportJob.h"

namespace zcv::cli {

// The job is given no paths of its own: both files go into the session's prompts before it runs,
// SOURCE at index 0 as the file to open and DEST at index 1 as the file to save.
int runSystemReportCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QStringList files = parser.positional(2, QStringLiteral("SOURCE and DEST"));

    CliSession session(env);
    session.prompts().setOpenFile(files.at(0));
    session.prompts().setSaveFile(files.at(1));
    return session.runJob(runSystemReport, {QStringLiteral("Finished")});
}

} // namespace zcv::cli
