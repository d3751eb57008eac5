// zcv backup [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] [--limit N]
//            [--overwrite]

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/BackupJob.h"
#include "backup/ParameterTables.h"
#include "backup/RecipeSelection.h"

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
    const QString dir = parser.required(QStringLiteral("dir"));
    parser.exclusive(QStringLiteral("select"), QStringLiteral("up-to"));
    // The choices the recipe selection dialog would hold: "All" unless told otherwise.
    RecipeSelection selection;
    if (parser.isSet(QStringLiteral("select"))) {
        selection.optionClicked(RecipeSelection::Selection);
        for (const int r : parser.recipeList(QStringLiteral("select"))) {
            selection.setChecked(r, true);
        }
    }
    if (parser.isSet(QStringLiteral("up-to"))) {
        selection.setNumberText(QString::number(parser.number(QStringLiteral("up-to"), 0, 99)));
        selection.optionClicked(RecipeSelection::UpTo);
    }
    // As the recipe count box would hold it: clamped to 1..99, 99 for no number.
    const QString limit = parser.isSet(QStringLiteral("limit"))
                              ? parser.value(QStringLiteral("limit"))
                              : QStringLiteral("99");
    const PortChoice port = parser.port(env.configPath);
    const bool recipesOnly = parser.isSet(QStringLiteral("recipes-only"));

    if (!parser.isSet(QStringLiteral("overwrite"))) {
        if (const QString question = overwriteQuestion(dir); !question.isEmpty()) {
            env.console.print(question.section(QLatin1Char('\r'), 0, 0));
            return ExitJobFailed;
        }
    }
    InitParameterTables();
    CliSession session(env);
    session.prompts().setConfirmAnswer(true);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    return session.runJob([&](JobContext& ctx) {
        const std::optional<qint16> recipeLimit = startBackup(ctx, dir, limit);
        if (!recipeLimit) {
            return JobOutcome::failure(QString());
        }
        return runBackup(
            ctx, {dir, recipesOnly, [&](int r) { return selection.isChosen(r); }, *recipeLimit});
    });
}

} // namespace zcv::cli
