#pragma once

#include "MixLogReader.h"

#include <QList>

#include <optional>

namespace zcv {

// Count, mean, sample standard deviation (n - 1), minimum and maximum of one quantity. Mean,
// minimum and maximum need one value, the deviation two.
struct QuantityStats
{
    int count = 0;
    std::optional<double> mean;
    std::optional<double> deviation;
    std::optional<double> min;
    std::optional<double> max;
};

// The statistics of the batches of one recipe, or of all batches.
struct RecipeStats
{
    std::optional<int> recipe; // none: all batches
    int batches = 0;
    QuantityStats finalPercent; // "Final %"
    QuantityStats offTarget;    // "Final %" less "Calc Target %"
    QuantityStats totalWater;   // "Total Water"
};

// One entry per recipe in number order, then one for all batches. A record whose first cell does
// not name a recipe counts in all batches only. An empty cell, or one that is no number, is left
// out of the quantities it feeds, each on its own.
QList<RecipeStats> mixLogStats(const MixLog& log);

} // namespace zcv
