#pragma once

#include "Comparison.h"
#include "RestoreJob.h"
#include "UnitReads.h"

namespace zcv {

// What a compare of the unit with the backup files in folder looks at.
struct CompareRequest
{
    QString folder;
    bool recipesOnly = false; // Recipes.ZC5 only, not System.ZC5
    // The recipes compared on both sides: read from the unit as a backup of this choice would.
    RecipeChoice chosen = [](int) { return true; };
    qint16 recipeLimit = 99;
    // After a restore: only the recipes the file holds are read and compared, so a recipe that
    // only the unit holds is no difference.
    bool fileRecipesOnly = false;
    TransferMode mode = TransferMode::Paced;
};

// Reads the unit as a backup would (the same commands, texts and progress; "Compare" in place of
// "Backup" in its failure texts) but writes no file, and compares it field by field with the
// values that a restore of the files would write. Once both sides are read it succeeds with
// "No differences" or "N differences", handing out the Comparison; it fails when a file is
// missing or damaged or the unit cannot be read.
using CompareResult = JobResult<Comparison>;
CompareResult runCompare(JobContext& ctx, const CompareRequest& request);

// What a verified restore hands out once its restore finished: the restore's outcome, and the
// compare's values when the unit could be read back.
struct VerifiedRestore
{
    JobOutcome restored;
    std::optional<Comparison> comparison;
};

// A restore proven: the restore (after its snapshot, when asked for), and when it ended
// "Finished", the compare of the unit with the same files over the recipes they hold, in the
// same mode. beforeCompare runs between the two.
// A failed restore is the outcome as it is; after it the outcome is the compare's, with a
// VerifiedRestore as its value (also when the unit could not be read back).
using VerifiedRestoreResult = JobResult<VerifiedRestore>;
VerifiedRestoreResult runVerifiedRestore(
    JobContext& ctx, const RestoreRequest& request,
    const std::function<void()>& beforeCompare = [] {});

} // namespace zcv
