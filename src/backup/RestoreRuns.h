#pragma once

#include "app/JobContext.h"

namespace zcv {

// Writes Recipes.ZC5 of folder back into the controller, converting an earlier-format file for
// a current-generation unit and refusing a current-format file for an earlier unit.
void RestoreRecipes(JobContext& ctx, const QString& folder);

// The same for System.ZC5.
void RestoreSystem(JobContext& ctx, const QString& folder);

// Restore pressed: the system run (unless recipesOnly), then the recipe run when the system run
// finished; the page control is disabled throughout.
void runRestore(JobContext& ctx, const QString& folder, bool recipesOnly);

} // namespace zcv
