#include "BackupJob.h"

#include "BackupFiles.h"
#include "LikelyBackupReads.h"
#include "NumberText.h"

#include <QFile>

namespace zcv {

QString overwriteQuestion(const QString& folder)
{
    QString existing;
    if (QFile::exists(backupFilePath(folder, RecipeFileName))) {
        existing += QStringLiteral("Recipe ");
    }
    if (QFile::exists(backupFilePath(folder, SystemFileName))) {
        existing += existing.isEmpty() ? QStringLiteral("System ") : QStringLiteral("and System ");
    }
    if (existing.isEmpty()) {
        return {};
    }
    return existing + QStringLiteral("backup file already exists.\rPress OK to overwrite this file "
                                     "or\rCancel to select another directory");
}

qint16 recipeLimitFrom(const QString& recipeMaxText)
{
    const auto n = readRoundedNumber(recipeMaxText);
    if (!n || *n < -32768 || *n > 32767) {
        return 99;
    }
    return qint16(qBound(1.0, *n, 99.0));
}

std::optional<qint16> startBackup(JobContext& ctx, const QString& folder,
                                  const QString& recipeMaxText)
{
    const QString question = overwriteQuestion(folder);
    if (!question.isEmpty() && !ctx.prompts.confirmOkCancel(question)) {
        return std::nullopt;
    }
    ctx.status.clear();
    return recipeLimitFrom(recipeMaxText);
}

JobOutcome runBackup(JobContext& ctx, const BackupRequest& request)
{
    const TransferModeScope mode(ctx.link, request.mode);
    JobSteps reads =
        plannedReads(ctx.events, request.recipesOnly, request.chosen, request.recipeLimit);
    reads.setLikelyTotal(likelyBackupReads(request.folder, request.recipesOnly, request.chosen,
                                           request.recipeLimit, ctx.wallClock(), ctx.locale));
    if (!request.recipesOnly) {
        const JobOutcome system = BackupSystem(ctx, request.folder, reads);
        if (!system.succeeded) {
            return system;
        }
    }
    return BackupRecipes(ctx, request.folder, request.chosen, request.recipeLimit, reads);
}

} // namespace zcv
