// zcv report recipe SOURCE DEST
// zcv report system SOURCE DEST

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "reports/ReportJob.h"

namespace zcv::cli {
namespace {

// SOURCE answers the job's open dialog, DEST its save dialog. No port is needed.
int runReport(const Subcommand& command, const QStringList& arguments, CliEnvironment& env,
              JobOutcome (*job)(JobContext&))
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QStringList files = parser.positional(2, QStringLiteral("SOURCE and DEST"));

    CliSession session(env);
    session.prompts().setOpenFile(files.at(0));
    session.prompts().setSaveFile(files.at(1));
    return session.runJob(job);
}

} // namespace

int runRecipeReportCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    return runReport(command, arguments, env, runRecipeReport);
}

int runSystemReportCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    return runReport(command, arguments, env, runSystemReport);
}

} // namespace zcv::cli
