#pragma once

#include "MixLogReader.h"
#include "MixLogStats.h"

#include <QStringList>

namespace zcv {

// The statistics as text, the same for zcv and the window: the column heads "RECIPE", "COUNT",
// "FINAL_MEAN" and so on, and one row per RecipeStats with the recipe number or "All", the count
// and every figure with two decimals and a point, whatever the locale; "-" where there is none.
QStringList mixLogStatsHeader();
QStringList mixLogStatsRow(const RecipeStats& stats);

// What the reader counted: "24 records read, 12 repeats skipped, 0 lines not read".
QString mixLogCountsText(const MixLogCounts& counts);

} // namespace zcv
