#pragma once

#include "Comparison.h"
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
// values that a restore of the files would write. Succeeds with "No differences"; fails with
// "N differences", or with the failure text when a file is missing or damaged or the unit cannot
// be read. comparison gets the compared values once both sides are read.
JobOutcome runCompare(JobContext& ctx, const CompareRequest& request, Comparison& comparison);

// A restore proven: the restore, and when it ended "Finished", the compare of the unit with the
// same files over the recipes they hold, in the same mode. beforeCompare runs between the two.
JobOutcome runVerifiedRestore(
    JobContext& ctx, const QString& folder, bool recipesOnly, TransferMode mode,
    Comparison& comparison, const std::function<void()>& beforeCompare = [] {});

} // namespace zcv
