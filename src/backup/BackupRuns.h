#pragma once

#include "app/JobContext.h"

#include <functional>

namespace zcv {

// Which recipes a backup saves (the recipe selection's rule).
using RecipeChoice = std::function<bool(int recipe)>;

// Reads the system parameters 101 to 146 into System.ZC5 in folder. Outcome on the status line
// and in TransferAborted.
void BackupSystem(JobContext& ctx, const QString& folder);

// Reads the chosen recipes, up to RecipeLimit, into Recipes.ZC5 in folder.
void BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen);

} // namespace zcv
