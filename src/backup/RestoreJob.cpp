#include "RestoreJob.h"

#include "BackupFolderLock.h"
#include "BackupHistory.h"
#include "RestoreSnapshot.h"
#include "UnitReads.h"

#include <QDir>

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

    void handle(const JobEvent& event) override
    {
        const JobProgress* p = event.as<JobProgress>();
        if (!p) {
            job_.handle(event);
            return;
        }
        job_.report(JobProgress(prefix_ + p->stage, before_ + p->done, before_ + p->total + after_,
                                p->totalIsUpperBound, p->detail));
    }
    // The part begins later than planned: after more steps of the job than it was told.
    void setBefore(qint64 before) { before_ = before; }

private:
    JobEvents& job_;
    QString prefix_;
    qint64 before_;
    qint64 after_;
};

} // namespace

JobOutcome runRestore(JobContext& ctx, const RestoreRequest& request, RestoreFiles& files)
{
    const qint64 writes = files.system.restoreSteps() + files.recipes.restoreSteps();
    PartOfJob restorePart(ctx.events, QString(), 0, 0);
    JobSteps steps(restorePart, writes);
    if (!request.snapshot) {
        return runRestore(ctx, files, request.recipesOnly, request.mode, steps);
    }
    // The unit has answered the restore's first identification, so it is known what the restore
    // overwrites there (nothing, in a unit that cannot take the file): that is read first.
    const auto snapshot = [&](const QByteArray& ident) {
        const SnapshotReads reads = snapshotReadsFor(files, request.recipesOnly, ident);
        if (reads.isEmpty()) {
            return JobOutcome::success(QString());
        }
        PartOfJob snapshotPart(ctx.events, QStringLiteral("Snapshot: "), 0, writes);
        const QList<int> recipes = reads.recipes;
        const qint16 limit = recipes.isEmpty() ? 0 : qint16(recipes.last());
        JobSteps readSteps = plannedReads(
            snapshotPart, !reads.system, [recipes](int r) { return recipes.contains(r); }, limit);
        // The snapshot writes into the backup folder's history: no backup may replace files
        // there meanwhile.
        BackupFolderLock lock(historyOwner(request.folder));
        if (lock.tryLock() == BackupFolderLock::Attempt::Held) {
            return failWith(ctx, folderInUse(lock.holder(), QStringLiteral("Restore")));
        }
        const Result<QString> taken =
            takeRestoreSnapshot(ctx, request.folder, reads, readSteps, ident);
        if (!taken) {
            return failWith(ctx, taken.failure());
        }
        restorePart.setBefore(readSteps.progress().done);
        ctx.status.clear();
        files.progress.snapshotEntry = *taken;
        ctx.events.report(
            RestoreSnapshotTaken{QDir(historyDir(historyOwner(request.folder))).filePath(*taken)});
        return JobOutcome::success(QStringLiteral("Finished"));
    };
    return runRestore(ctx, files, request.recipesOnly, request.mode, steps, snapshot);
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
