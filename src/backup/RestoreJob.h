#pragma once

#include "RestoreRuns.h"

#include <functional>

namespace zcv {

// A restore's snapshot is kept, in the history entry at path: restoring that entry undoes the
// restore.
struct RestoreSnapshotTaken
{
    QString path;
};

// What Restore starts.
struct RestoreRequest
{
    QString folder; // a backup folder, or an entry of its history
    bool recipesOnly = false;
    TransferMode mode = TransferMode::Paced;
    // Before the first write, what the restore overwrites is read from the unit into a
    // "before restore" entry of the folder's history; when that fails nothing is written.
    bool snapshot = true;
};

// The snapshot (when asked for and the restore writes anything), then the restore, in the
// request's mode. The progress counts both: the snapshot's stages first, named "Snapshot: ...".
JobOutcome runRestore(JobContext& ctx, const RestoreRequest& request);

// The same on files read before; the plans the restore sent are kept in files.
JobOutcome runRestore(JobContext& ctx, const RestoreRequest& request, RestoreFiles& files);

} // namespace zcv
