#include "BackupJob.h"

#include "BackupFiles.h"
#include "BackupFolderLock.h"
#include "LikelyBackupReads.h"
#include "NumberText.h"

#include <QDir>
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

std::optional<qint16> startBackup(UserPrompts& prompts, StatusLine& status, const QString& folder,
                                  const QString& recipeMaxText)
{
    const QString question = overwriteQuestion(folder);
    if (!question.isEmpty() && !prompts.confirmOkCancel(question)) {
        return std::nullopt;
    }
    status.clear();
    return recipeLimitFrom(recipeMaxText);
}

namespace {

const QString Backup = QStringLiteral("Backup");

// Whatever way the job ends, also when the program's end unwinds it: new files still beside
// the earlier ones are what an unfinished run read, kept as an incomplete entry.
class KeepUnfinishedRun
{
public:
    explicit KeepUnfinishedRun(const QString& folder) : folder_(folder) {}
    // Files that cannot be kept so now are kept by the next job, which puts the folder in order.
    ~KeepUnfinishedRun() { (void)keepNewFilesAsIncomplete(folder_); }
    KeepUnfinishedRun(const KeepUnfinishedRun&) = delete;
    KeepUnfinishedRun& operator=(const KeepUnfinishedRun&) = delete;

private:
    QString folder_;
};

// Drops what an unchanged run read; files that stay are kept as an incomplete entry.
bool removeNewFiles(const QString& folder, const QStringList& names)
{
    bool removed = true;
    for (const QString& name : names) {
        removed = QFile::remove(QDir(folder).filePath(newFileName(name))) && removed;
    }
    return removed;
}

} // namespace

JobOutcome runBackup(JobContext& ctx, const BackupRequest& request)
{
    return runBackupWithChanges(ctx, request).outcome();
}

BackupResult runBackupWithChanges(JobContext& ctx, const BackupRequest& request)
{
    BackupFolderLock lock(request.folder);
    switch (lock.tryLock()) {
    case BackupFolderLock::Attempt::Held:
        return failWith(ctx, folderInUse(lock.holder(), Backup));
    case BackupFolderLock::Attempt::Unavailable:
        // No file can be made there: the folder is missing, no folder, or read-only.
        return failWith(ctx, FailureKind::DiskWrite,
                        QStringLiteral("Invalid directory name - please check"));
    case BackupFolderLock::Attempt::Locked:
        break;
    }
    if (const Result<void> settled = settleLockedFolder(request.folder); !settled) {
        return failWith(ctx, settled.kind(),
                        QStringLiteral("Error - %1 - Backup cancelled").arg(settled.text()));
    }
    const KeepUnfinishedRun keep(request.folder);

    const TransferModeScope mode(ctx.link, request.mode);
    JobSteps reads =
        plannedReads(ctx.events, request.recipesOnly, request.chosen, request.recipeLimit);
    QStringList names;
    reads.setLikelyTotal(likelyBackupReads(request.folder, request.recipesOnly, request.chosen,
                                           request.recipeLimit, ctx.wallClock(), ctx.locale));
    if (!request.recipesOnly) {
        names << QLatin1String(SystemFileName);
        const JobOutcome system =
            BackupSystem(ctx, request.folder, reads, newFileName(names.last()));
        if (!system.succeeded()) {
            return system;
        }
    }
    names << QLatin1String(RecipeFileName);
    const JobOutcome recipes = BackupRecipes(ctx, request.folder, request.chosen,
                                             request.recipeLimit, reads, newFileName(names.last()));
    if (!recipes.succeeded()) {
        return recipes;
    }
    const BackupChange change = changeOfNewFiles(request.folder, names);
    if (request.keepUnchanged && change.kind == BackupChange::Kind::None &&
        removeNewFiles(request.folder, names)) {
        return {recipes, change};
    }
    const Result<ReplacementEnd> replaced =
        replaceBackupFiles(request.folder, names, request.replaceSteps);
    if (!replaced) {
        return failWith(ctx, replaced.failure());
    }
    if (*replaced == ReplacementEnd::Stopped) {
        // Only a test's hook stops it, in place of a run killed there.
        return failWith(ctx, replacementFailed({}));
    }
    return {recipes, change};
}

} // namespace zcv
