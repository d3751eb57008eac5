#include "RestoreJob.h"

#include "BackupFolderLock.h"
#include "BackupHistory.h"
#include "RestoreSnapshot.h"
#include "UnitReads.h"

namespace zcv {
namespace {

// Passes a part's progress on as a share of the whole job: its steps after `before` steps of
// the job, and `after` steps still to come once it ends.
class PartOfJob final : public JobEvents
{
public:
    PartOfJob(JobEvents& job, QString stagePrefix, qint64 before, qint64 after)
        : job_(job), prefix_(std::move(stagePrefix)), before_(before), after_(after)
    {}

    void progress(const JobProgress& p) override
    {
        job_.progress(JobProgress(prefix_ + p.stage, before_ + p.done, before_ + p.total + after_,
                                  p.totalIsUpperBound, p.detail));
    }
    void progressDots(bool running) override { job_.progressDots(running); }

private:
    JobEvents& job_;
    QString prefix_;
    qint64 before_;
    qint64 after_;
};

} // namespace

JobOutcome runRestore(JobContext& ctx, const RestoreRequest& request, RestoreFiles& files)
{
    const TransferModeScope transfer(ctx.link, request.mode);
    ctx.status.clear();
    const qint64 writes = files.system.restoreSteps() + files.recipes.restoreSteps();
    const SnapshotReads reads =
        request.snapshot ? snapshotReadsFor(files, request.recipesOnly) : SnapshotReads{};
    qint64 read = 0;
    if (!reads.isEmpty()) {
        PartOfJob snapshotPart(ctx.events, QStringLiteral("Snapshot: "), 0, writes);
        const QList<int> recipes = reads.recipes;
        const qint16 limit = recipes.isEmpty() ? 0 : qint16(recipes.last());
        JobSteps steps = plannedReads(
            snapshotPart, !reads.system, [recipes](int r) { return recipes.contains(r); }, limit);
        // The snapshot writes into the backup folder's history: no backup may replace files
        // there meanwhile.
        BackupFolderLock lock(historyOwner(request.folder));
        if (lock.tryLock() == BackupFolderLock::Attempt::Held) {
            return failWith(ctx, folderInUse(lock.holder(), QStringLiteral("Restore")));
        }
        const JobOutcome snapshot = takeRestoreSnapshot(ctx, request.folder, reads, steps);
        if (!snapshot.succeeded()) {
            return snapshot;
        }
        read = steps.progress().done;
        ctx.status.clear();
    }
    PartOfJob restorePart(ctx.events, QString(), read, 0);
    JobSteps steps(restorePart, writes);
    return runRestore(ctx, files, request.recipesOnly, request.mode, steps);
}

JobOutcome runRestore(JobContext& ctx, const RestoreRequest& request)
{
    if (const Result<void> settled = settleBackupFolder(request.folder, QStringLiteral("Restore"));
        !settled) {
        return failWith(ctx, settled.failure());
    }
    RestoreFiles files = readRestoreFiles(request.folder, request.recipesOnly, ctx.clock());
    return runRestore(ctx, request, files);
}

} // namespace zcv
