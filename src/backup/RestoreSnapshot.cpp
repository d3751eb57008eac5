#include "RestoreSnapshot.h"

#include "BackupHistory.h"
#include "BackupRuns.h"
#include "Identification.h"

#include <QDir>

#include <algorithm>

namespace zcv {
namespace {

RestorePlan planFor(const BackupFileValues& file, const QByteArray& ident)
{
    return RestorePlan(file, restoreModeFor(file.newFormat, NewUnit(ident)));
}

// An entry being filled. Unless it is kept, it goes again however the snapshot is left (a
// failure, or the program shutting down under it): a snapshot that was not saved whole must not
// pass for one. Without its entry.ini it is listed nowhere; one that cannot be removed says that
// it is incomplete.
class EntryUnderway
{
public:
    explicit EntryUnderway(HistoryEntry entry) : entry_(std::move(entry)) {}
    ~EntryUnderway()
    {
        if (!kept_ && !QDir(entry_.path).removeRecursively()) {
            entry_.kind = HistoryKind::Incomplete;
            // Failing that, it has no entry.ini and is listed nowhere.
            (void)writeEntryFile(entry_);
        }
    }
    EntryUnderway(const EntryUnderway&) = delete;
    EntryUnderway& operator=(const EntryUnderway&) = delete;

    const QString& path() const { return entry_.path; }
    // Writes entry.ini, describing the files now in the entry; the entry stays once that worked.
    bool keep()
    {
        const HistoryEntry described = describeBackupFiles(entry_.path);
        entry_.unit = described.unit;
        entry_.recipes = described.recipes;
        entry_.files = described.files;
        kept_ = writeEntryFile(entry_).ok();
        return kept_;
    }

private:
    HistoryEntry entry_;
    bool kept_ = false;
};

} // namespace

SnapshotReads snapshotReadsFor(const RestoreFiles& files, bool recipesOnly, const QByteArray& ident)
{
    SnapshotReads reads;
    bool recipeRunWrites = recipesOnly;
    if (!recipesOnly && files.system.found) {
        const RestorePlan plan = planFor(files.system, ident);
        reads.system = plan.overwrites().contains(0);
        // A system run that stops at a refusal ends the restore before the recipe run.
        recipeRunWrites = !plan.refusal();
    }
    if (recipeRunWrites && files.recipes.found) {
        reads.recipes = planFor(files.recipes, ident).overwrites().keys();
        reads.recipes.removeAll(0);
    }
    return reads;
}

QString snapshotFailedText()
{
    return QStringLiteral("Error - could not back up the unit first - Restore cancelled");
}

Result<QString> takeRestoreSnapshot(JobContext& ctx, const QString& folder,
                                    const SnapshotReads& reads, JobSteps& steps,
                                    const QByteArray& ident)
{
    HistoryEntry entry;
    entry.kind = HistoryKind::BeforeRestore;
    entry.time = ctx.wallClock();
    const Result<QString> created = createEntryFolder(folder, entry.time);
    if (!created) {
        return Failure{created.kind(), snapshotFailedText()};
    }
    entry.path = *created;
    EntryUnderway underway(entry);

    const auto failed = [](FailureKind kind) {
        return Failure{kind, kind == FailureKind::Cancelled ? restoreCancelledText(false, {})
                                                            : snapshotFailedText()};
    };
    if (reads.system) {
        const JobOutcome system = BackupSystem(ctx, underway.path(), steps, {}, ident);
        if (const std::optional<FailureKind> kind = system.kind()) {
            return failed(*kind);
        }
    }
    if (!reads.recipes.isEmpty()) {
        const QList<int> chosen = reads.recipes;
        const qint16 limit = qint16(*std::max_element(chosen.cbegin(), chosen.cend()));
        const JobOutcome recipes = BackupRecipes(
            ctx, underway.path(), [chosen](int r) { return chosen.contains(r); }, limit, steps, {},
            ident);
        if (const std::optional<FailureKind> kind = recipes.kind()) {
            return failed(*kind);
        }
    }
    if (!underway.keep()) {
        return failed(FailureKind::DiskWrite);
    }
    return entry.name();
}

} // namespace zcv
