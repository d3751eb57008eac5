// zcv backup [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] [--limit N]
//            [--overwrite]

#include "Subcommand.h"
#include "SubcommandParser.h"

namespace zcv::cli {

int runBackupCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addPortOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("recipes-only"),
                      QStringLiteral("Save the recipes only, not the system parameters.")});
    parser.addOption({QStringLiteral("select"),
                      QStringLiteral("Save these recipes only, such as 1,3,5-9."),
                      QStringLiteral("LIST")});
    parser.addOption({QStringLiteral("up-to"), QStringLiteral("Save recipes 1 to N only."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("limit"),
                      QStringLiteral("Ask for no recipe above N (1 to 99, default 99)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("overwrite"),
                      QStringLiteral("Overwrite existing backup files without asking.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    parser.required(QStringLiteral("dir"));
    parser.exclusive(QStringLiteral("select"), QStringLiteral("up-to"));
    if (parser.isSet(QStringLiteral("select"))) {
        parser.recipeList(QStringLiteral("select"));
    }
    if (parser.isSet(QStringLiteral("up-to"))) {
        parser.number(QStringLiteral("up-to"), 1, 99);
    }
    if (parser.isSet(QStringLiteral("limit"))) {
        parser.number(QStringLiteral("limit"), 1, 99);
    }
    parser.port(env.configPath);
    return notAvailableYet(command, env);
}

} // namespace zcv::cli
