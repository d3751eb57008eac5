#include "BackupJob.h"

#include "BackupFiles.h"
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

bool startBackup(JobContext& ctx, const QString& folder, const QString& recipeMaxText)
{
    ctx.run.TransferAborted = false;
    const QString question = overwriteQuestion(folder);
    if (!question.isEmpty() && !ctx.prompts.confirmOkCancel(question)) {
        return false;
    }
    ctx.status.clear();
    ctx.host.setPagesEnabled(false);
    ctx.run.RecipeLimit = recipeLimitFrom(recipeMaxText);
    return true;
}

void runBackup(JobContext& ctx, const QString& folder, bool recipesOnly, const RecipeChoice& chosen)
{
    if (!recipesOnly) {
        BackupSystem(ctx, folder);
    }
    if (!ctx.run.TransferAborted) {
        BackupRecipes(ctx, folder, chosen);
    }
}

} // namespace zcv
