// zcv recipe set --dir DIR RECIPE NAME=VALUE...
// zcv recipe copy --dir DIR FROM TO [--overwrite]
// zcv recipe delete --dir DIR RECIPE

#include "BackupEditCommand.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/BackupEdits.h"

namespace zcv::cli {
namespace {

// Shared by the three recipe commands, so that the option has the same name and help text in each.
// Each command still asks for it with required().
void addRecipeDirOption(SubcommandParser& parser)
{
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the backup files."),
                      QStringLiteral("DIR")});
}

} // namespace

// Takes the first positional argument as the recipe and all the others as values: "5 A=1 B=2"
// gives recipe 5 and two values. The arguments are converted before runBackupEdit is called, so
// the edit works on finished values. Its lambda refers to locals of this function and must not be
// kept beyond the call.
int runRecipeSetCommand(const Subcommand& command, const QStringList& arguments,
                        CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRecipeDirOption(parser);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QStringList args = parser.positionalAtLeast(2, QStringLiteral("RECIPE and NAME=VALUE"));
    const QString dir = parser.required(QStringLiteral("dir"));
    const int recipe = recipeArgument(args.first(), QStringLiteral("RECIPE"));
    const QList<NamedValue> values = namedValueArguments(args.mid(1));
    return runBackupEdit(
        dir, env, [&](EditableBackup& backup) { return setRecipeValues(backup, recipe, values); });
}

int runRecipeCopyCommand(const Subcommand& command, const QStringList& arguments,
                         CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRecipeDirOption(parser);
    const QString overwrite = QStringLiteral("overwrite");
    parser.addOption({overwrite, QStringLiteral("Replace recipe TO when the file holds it.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QStringList args = parser.positional(2, QStringLiteral("FROM and TO"));
    const QString dir = parser.required(QStringLiteral("dir"));
    const int from = recipeArgument(args.at(0), QStringLiteral("FROM"));
    const int to = recipeArgument(args.at(1), QStringLiteral("TO"));
    const bool replace = parser.isSet(overwrite);
    return runBackupEdit(dir, env, [&](EditableBackup& backup) -> Result<QStringList> {
        // Refuses only when both recipes are in the file. With 3 and 7 present, copying 3 to 7
        // without --overwrite fails with "recipe 7 exists already". When FROM is absent the advice
        // to overwrite would mislead, so the case is left to copyRecipe.
        if (!replace && backup.recipeLine(from) && backup.recipeLine(to)) {
            return Failure{
                FailureKind::Usage,
                QStringLiteral("recipe %1 exists already; --overwrite replaces it").arg(to)};
        }
        // The replace flag is passed on as well, so copyRecipe knows whether TO may be
        // overwritten. Its failure is returned unchanged for runBackupEdit to handle.
        if (const Result<void> copied = backup.copyRecipe(from, to, replace); !copied) {
            return copied.failure();
        }
        return QStringList{recipeCopiedLine(from, to)};
    });
}

// Follows the same path as the other two edits: the lambda changes the backup it is handed and
// returns either the failure or the lines that tell what was done. Opening the folder and choosing
// the exit status stay with runBackupEdit.
int runRecipeDeleteCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRecipeDirOption(parser);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QStringList args = parser.positional(1, QStringLiteral("RECIPE"));
    const QString dir = parser.required(QStringLiteral("dir"));
    const int recipe = recipeArgument(args.first(), QStringLiteral("RECIPE"));
    return runBackupEdit(dir, env, [&](EditableBackup& backup) -> Result<QStringList> {
        if (const Result<void> deleted = backup.deleteRecipe(recipe); !deleted) {
            return deleted.failure();
        }
        return QStringList{recipeDeletedLine(recipe)};
    });
}

} // namespace zcv::cli
