/*
 * Gathers the numbers of a mix log in one pass over its records, then reduces them to statistics
 * per recipe and for the whole log. Each record adds to the running total, and also to its
 * recipe's entry when the batch cell names one. Only after the last record are the gathered lists
 * turned into figures, because the deviation needs the finished mean.
 */
#include "MixLogStats.h"

#include "MixLogLayout.h"
#include "MixLogNumber.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace zcv {
namespace {

// batches counts records while the lists hold only readable numbers, so a list may be shorter than
// batches.
struct Values
{
    QList<double> finals;
    QList<double> offTargets;
    QList<double> waters;
    int batches = 0;
};

QuantityStats statsOf(const QList<double>& values)
{
    QuantityStats stats;
    stats.count = int(values.size());
    if (values.isEmpty()) {
        return stats;
    }
    double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    // Set before the mean is checked, so both stay when the sum overflows.
    stats.min = *std::min_element(values.begin(), values.end());
    stats.max = *std::max_element(values.begin(), values.end());
    // Only cells of absurd size make the sum overflow; such a quantity has no mean.
    const double mean = sum / double(values.size());
    if (!std::isfinite(mean)) {
        return stats;
    }
    stats.mean = mean;
    // A single value would make the divisor n - 1 zero. For 4 and 6 the mean is 5, the squares add
    // up to 2 and the deviation is about 1.41.
    if (values.size() > 1) {
        // Around the mean, in a second pass: no cancellation between large sums.
        double squares = 0;
        for (const double v : values) {
            squares += (v - mean) * (v - mean);
        }
        const double deviation = std::sqrt(squares / double(values.size() - 1));
        if (std::isfinite(deviation)) {
            stats.deviation = deviation;
        }
    }
    return stats;
}

RecipeStats statsOf(std::optional<int> recipe, const Values& values)
{
    return RecipeStats{recipe, values.batches, statsOf(values.finals), statsOf(values.offTargets),
                       statsOf(values.waters)};
}

} // namespace

QList<RecipeStats> mixLogStats(const MixLog& log)
{
    const qsizetype finalColumn = log.columnOf(QString::fromLatin1(mixlogcolumn::Final));
    const qsizetype targetColumn = log.columnOf(QString::fromLatin1(mixlogcolumn::CalcTarget));
    const qsizetype waterColumn = log.columnOf(QString::fromLatin1(mixlogcolumn::TotalWater));
    const auto number = [](const QStringList& cells, qsizetype column) {
        // columnOf gives -1 for a title the log lacks, and at() must not be called with that.
        return column < 0 ? std::nullopt : mixLogNumber(cells.at(column));
    };

    QMap<int, Values> byRecipe;
    Values all;
    for (const MixLogRecord& record : log.records) {
        const QStringList cells = log.cells(record);
        const std::optional<double> finalPercent = number(cells, finalColumn);
        const std::optional<double> target = number(cells, targetColumn);
        const std::optional<double> water = number(cells, waterColumn);
        bool named = false;
        // Leading zeros drop out, so "03" and "3" share key 3; an empty or non-numeric recipe
        // leaves named false.
        const int recipe = log.batchOf(record).recipe.toInt(&named);
        // operator[] creates the entry on first use, so it runs only for a named recipe; otherwise
        // a stray recipe 0 would appear.
        for (Values* values : {&all, named ? &byRecipe[recipe] : nullptr}) {
            if (!values) {
                continue;
            }
            ++values->batches;
            if (finalPercent) {
                values->finals.append(*finalPercent);
            }
            // Needs both cells of the same record: 6.5 against a target of 6.0 adds 0.5.
            if (finalPercent && target) {
                values->offTargets.append(*finalPercent - *target);
            }
            if (water) {
                values->waters.append(*water);
            }
        }
    }

    QList<RecipeStats> stats;
    for (auto it = byRecipe.cbegin(); it != byRecipe.cend(); ++it) {
        stats.append(statsOf(it.key(), it.value()));
    }
    // Appended even for a log without records, so the list is never empty and the total stands
    // last.
    stats.append(statsOf(std::nullopt, all));
    return stats;
}

} // namespace zcv
