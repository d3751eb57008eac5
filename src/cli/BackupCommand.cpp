// zcv backup [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to N] [--limit N]
//            [--overwrite] [--fast]

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "backup/BackupJob.h"

namespace zcv::cli {

// Parses the options of a backup, checks the folder for files it would overwrite, and runs the job
// on a port through CliSession. Every option is read on the main thread first, and the job lambda
// then uses those locals on the session's line thread. The overwrite question is settled twice:
// before the session exists, and again inside the job through startBackup. The exit status is that
// of runJob, except for the early returns.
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
    parser.addFastOption();
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});
    const QString dir = parser.required(QStringLiteral("dir"));
    const RecipeSelection selection = parser.recipeSelection();
    // A whole number, then taken as the recipe count box takes it: clamped to 1..99.
    const QString limit = parser.isSet(QStringLiteral("limit"))
                              ? parser.wholeNumberText(QStringLiteral("limit"))
                              : QStringLiteral("99");
    const PortChoice port = parser.port(env.configPath);
    const bool recipesOnly = parser.isSet(QStringLiteral("recipes-only"));
    const bool overwrite = parser.isSet(QStringLiteral("overwrite"));

    if (!overwrite) {
        // Asked before the session is made, so a folder that needs a decision ends the command
        // with exit 1 and no port opened.
        if (const QString question = overwriteQuestion(dir); !question.isEmpty()) {
            // Only the part before the first CR is printed: "A\rB" gives "A". The rest belongs to
            // a question that nobody is asked here.
            env.console.print(question.section(QLatin1Char('\r'), 0, 0));
            return ExitJobFailed;
        }
    }
    CliSession session(env);
    session.setCtrlCCancels(true);
    if (!session.openPort(port)) {
        return ExitJobFailed;
    }
    // Capturing by reference is sound because runJob returns only once the job has ended, so dir,
    // selection and parser outlive it.
    return session.runJob([&](JobContext& ctx) {
        // With --overwrite nothing asks; without it, files that appeared meanwhile are asked
        // about on standard input.
        const std::optional<qint16> recipeLimit =
            overwrite ? recipeLimitFrom(limit) : startBackup(ctx.prompts, ctx.status, dir, limit);
        // No limit means the backup was not agreed to. The outcome carries no text of its own, and
        // finish turns it into exit 1.
        if (!recipeLimit) {
            return JobOutcome::failure(FailureKind::Declined, {});
        }
        return runBackup(ctx, {dir, recipesOnly, [&](int r) { return selection.isChosen(r); },
                               *recipeLimit, parser.transferMode()});
    });
}

} // namespace zcv::cli
