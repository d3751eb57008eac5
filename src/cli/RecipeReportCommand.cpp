// zcv report recipe SOURCE DEST

#include "Subcommand.h"
#include "SubcommandParser.h"

namespace zcv::cli {

// Checks that both SOURCE and DEST are given, then returns the status of notAvailableYet; neither
// file is opened here.
int runRecipeReportCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(2, QStringLiteral("SOURCE and DEST"));
    return notAvailableYet(command, env);
}

} // namespace zcv::cli
