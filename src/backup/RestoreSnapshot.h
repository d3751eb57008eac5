#pragma once

#include "RestoreRuns.h"

#include <QList>

namespace zcv {

// What a restore of files overwrites in the unit whose identification reply is ident, and so
// what is read back from the unit before its first write: the system parameters when the system
// run writes any, and each recipe that the recipe run writes. A run that ends before its first
// write (a missing or damaged file, a file the unit cannot take, or a system run that cannot
// reach the recipes) takes nothing.
struct SnapshotReads
{
    bool system = false;
    QList<int> recipes; // ascending

    bool isEmpty() const { return !system && recipes.isEmpty(); }
};

SnapshotReads snapshotReadsFor(const RestoreFiles& files, bool recipesOnly,
                               const QByteArray& ident);

// "Error - could not back up the unit first - Restore cancelled"
QString snapshotFailedText();

// Reads what reads names from the unit, as a backup would but without identifying the unit again
// (ident is its reply), into a new "before restore" entry in the history of folder (for a
// history entry, of the backup folder it belongs to). Each read is a step of steps. When a read
// fails or the entry cannot be saved, the entry is removed (or, where it cannot be, marked
// incomplete) and it fails with snapshotFailedText(), or, when the user stopped it, with
// "Restore cancelled - nothing was written", for the job to report: the restore must then write
// nothing. Hands out the entry's folder name once it is kept.
Result<QString> takeRestoreSnapshot(JobContext& ctx, const QString& folder,
                                    const SnapshotReads& reads, JobSteps& steps,
                                    const QByteArray& ident);

} // namespace zcv
