#pragma once

#include "BackupFileValues.h"
#include "RestorePlan.h"

#include "app/JobContext.h"
#include "app/JobSteps.h"

#include <functional>
#include <optional>

namespace zcv {

// Writes Recipes.ZC5 of folder back into the controller, converting an earlier-format file for
// a current-generation unit and refusing a current-format file for an earlier unit. Each value
// of the file is a step of steps.
JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder, JobSteps& steps);
JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder);

// The same for System.ZC5.
JobOutcome RestoreSystem(JobContext& ctx, const QString& folder, JobSteps& steps);
JobOutcome RestoreSystem(JobContext& ctx, const QString& folder);

// The restore runs alone: the system run (unless recipesOnly), then the recipe run when the
// system run succeeded, exchanging the commands in the given mode. Restore pressed runs them
// after a snapshot of the unit (RestoreJob.h).
JobOutcome runRestore(JobContext& ctx, const QString& folder, bool recipesOnly,
                      TransferMode mode = TransferMode::Paced);

// What a cancelled restore says: "Restore cancelled - nothing was written" before its first
// write; after it "Restore cancelled - the unit holds part of the restore", and when a snapshot
// was taken "; Backup History can restore the entry of <its folder name>".
QString restoreCancelledText(bool writeSent, const QString& snapshotEntry);

// How far a restore got, for the text of a cancel: whether a write went out, and the folder name
// of the "before restore" entry when a snapshot was taken.
struct RestoreProgress
{
    bool writeSent = false;
    QString snapshotEntry;
};

// The backup files of a restore, each read once before the unit is asked anything, and the plan
// each run sent once it had identified the unit.
struct RestoreFiles
{
    BackupFileValues system; // not read for the recipes only
    BackupFileValues recipes;
    std::optional<RestorePlan> systemPlan;
    std::optional<RestorePlan> recipePlan;
    RestoreProgress progress;
};

RestoreFiles readRestoreFiles(const QString& folder, bool recipesOnly, Clock& clock);

// What a restore does once its first run has identified the unit, before anything is written
// (the snapshot): it gets the identification reply. A failure ends the restore there.
using BeforeFirstWrite = std::function<JobOutcome(const QByteArray& ident)>;

// runRestore on files read before.
JobOutcome runRestore(JobContext& ctx, RestoreFiles& files, bool recipesOnly, TransferMode mode);
// The same, each value written a step of steps, and beforeWrites (when given) called between
// the first identification and the first write. A run that ends before it identifies the unit
// (a missing file) does not call it.
JobOutcome runRestore(JobContext& ctx, RestoreFiles& files, bool recipesOnly, TransferMode mode,
                      JobSteps& steps, const BeforeFirstWrite& beforeWrites = {});

} // namespace zcv
