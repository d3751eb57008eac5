#include "RestoreSnapshot.h"

#include "BackupHistory.h"
#include "BackupRuns.h"

#include <QDir>

#include <algorithm>

namespace zcv {
namespace {

QList<int> writtenRecipes(const BackupFileValues& file)
{
    QList<int> recipes = RestorePlan(file, RestoreMode::Plain).overwrites().keys();
    recipes.removeAll(0);
    return recipes;
}

// A snapshot that was not saved whole must not pass for one: without its entry.ini the entry is
// listed nowhere, and if it cannot be removed it says that it is incomplete.
void discard(HistoryEntry entry)
{
    if (QDir(entry.path).removeRecursively()) {
        return;
    }
    entry.kind = HistoryKind::Incomplete;
    writeEntryFile(entry);
}

} // namespace

SnapshotReads snapshotReadsFor(const RestoreFiles& files, bool recipesOnly)
{
    SnapshotReads reads;
    bool recipeRunWrites = recipesOnly;
    if (!recipesOnly && files.system.found) {
        const RestorePlan plan(files.system, RestoreMode::Plain);
        reads.system = plan.overwrites().contains(0);
        // A system run that stops at a refusal ends the restore before the recipe run.
        recipeRunWrites = !plan.refusal();
    }
    if (recipeRunWrites && files.recipes.found) {
        reads.recipes = writtenRecipes(files.recipes);
    }
    return reads;
}

QString snapshotFailedText()
{
    return QStringLiteral("Error - could not back up the unit first - Restore cancelled");
}

JobOutcome takeRestoreSnapshot(JobContext& ctx, const QString& folder, const SnapshotReads& reads,
                               JobSteps& steps)
{
    HistoryEntry entry;
    entry.kind = HistoryKind::BeforeRestore;
    entry.time = ctx.wallClock();
    const NewEntryFolder created = createEntryFolder(folder, entry.time);
    if (created.path.isEmpty()) {
        return failWith(ctx, FailureKind::DiskWrite, snapshotFailedText());
    }
    entry.path = created.path;

    const auto failed = [&](FailureKind kind) {
        discard(entry);
        return failWith(ctx, kind, snapshotFailedText());
    };
    if (reads.system) {
        const JobOutcome system = BackupSystem(ctx, entry.path, steps);
        if (!system.succeeded) {
            return failed(system.kind);
        }
    }
    if (!reads.recipes.isEmpty()) {
        const QList<int> chosen = reads.recipes;
        const qint16 limit = qint16(*std::max_element(chosen.cbegin(), chosen.cend()));
        const JobOutcome recipes = BackupRecipes(
            ctx, entry.path, [chosen](int r) { return chosen.contains(r); }, limit, steps);
        if (!recipes.succeeded) {
            return failed(recipes.kind);
        }
    }
    const HistoryEntry described = describeBackupFiles(entry.path);
    entry.unit = described.unit;
    entry.recipes = described.recipes;
    entry.files = described.files;
    if (!writeEntryFile(entry)) {
        return failed(FailureKind::DiskWrite);
    }
    return JobOutcome::success(QStringLiteral("Finished"));
}

} // namespace zcv
