#pragma once

#include "BackupRuns.h"

#include "app/JobContext.h"

namespace zcv {

// The question asked before backup files in folder are overwritten; empty when neither exists.
QString overwriteQuestion(const QString& folder);

// The highest recipe number a backup asks for, from the text of the recipe count box: rounded
// (halves to even) and kept within 1 to 99; 99 for a text that is no 16-bit number.
qint16 recipeLimitFrom(const QString& recipeMaxText);

// Back-Up pressed: asks before overwriting, fixes RecipeLimit and leaves the page control
// disabled for the recipe selection to be shown. False when the user keeps the existing files;
// then nothing has changed.
bool startBackup(JobContext& ctx, const QString& folder, const QString& recipeMaxText);

// OK pressed in the recipe selection: the system run unless recipesOnly, then the recipe run
// unless the system run failed.
void runBackup(JobContext& ctx, const QString& folder, bool recipesOnly,
               const RecipeChoice& chosen);

} // namespace zcv
