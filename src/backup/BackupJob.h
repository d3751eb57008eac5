#pragma once

#include "BackupChanges.h"
#include "BackupJournal.h"
#include "BackupRuns.h"

#include <optional>

namespace zcv {

// The question asked before backup files in folder are overwritten; empty when neither exists.
QString overwriteQuestion(const QString& folder);

// The highest recipe number a backup asks for, from the text of the recipe count box: rounded
// (halves to even) and kept within 1 to 99; 99 for a text that is no 16-bit number.
qint16 recipeLimitFrom(const QString& recipeMaxText);

// Back-Up pressed: asks before overwriting and clears the status line. The highest recipe
// number the backup will ask for, from the recipe count box as it is now; nothing when the
// user keeps the existing files.
std::optional<qint16> startBackup(UserPrompts& prompts, StatusLine& status, const QString& folder,
                                  const QString& recipeMaxText);

// What OK in the recipe selection starts.
struct BackupRequest
{
    QString folder;
    bool recipesOnly = false;
    RecipeChoice chosen;
    qint16 recipeLimit = 99;
    TransferMode mode = TransferMode::Paced;
    StepHook replaceSteps{}; // lets a test fail a step of the replacement
    // A run that read the same values and identification as the current pair leaves the pair
    // and the history as they are (the nightly run of a site); otherwise it replaces them.
    bool keepUnchanged = false;
};

using BackupResult = JobResult<BackupChange>;

// The system run unless recipesOnly, then the recipe run unless the system run failed, each
// into its new file beside the earlier one. Only when both succeeded do the new files replace
// the earlier ones, which move into the folder's history; whatever a run that failed had read
// is kept there as an incomplete entry. The folder stays locked for the whole job.
JobOutcome runBackup(JobContext& ctx, const BackupRequest& request);
// The same, with what the run found against the current pair once both runs succeeded.
BackupResult runBackupWithChanges(JobContext& ctx, const BackupRequest& request);

} // namespace zcv
