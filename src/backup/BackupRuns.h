#pragma once

#include "UnitReads.h"

namespace zcv {

// Each read of a parameter is a step of reads.

// Reads the system parameters 101 to 146 into System.ZC5 in folder.
JobOutcome BackupSystem(JobContext& ctx, const QString& folder, JobSteps& reads);

// Reads the chosen recipes, up to recipeLimit, into Recipes.ZC5 in folder.
JobOutcome BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads);

} // namespace zcv
