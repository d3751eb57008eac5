#pragma once

#include "UnitReads.h"

namespace zcv {

// Each read of a parameter is a step of reads.

// Each run writes the file it is named after; intoFile, when given, names another file of the
// folder to write in its place (the backup's ".System.ZC5.new"). Failure texts name the backup
// file either way.

// Reads the system parameters 101 to 146 into System.ZC5 in folder.
JobOutcome BackupSystem(JobContext& ctx, const QString& folder, JobSteps& reads,
                        const QString& intoFile = {}, const KnownIdent& known = std::nullopt);

// Reads the chosen recipes, up to recipeLimit, into Recipes.ZC5 in folder.
JobOutcome BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads, const QString& intoFile = {},
                         const KnownIdent& known = std::nullopt);

} // namespace zcv
