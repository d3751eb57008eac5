/*
 * Formats the statistics and the reader's counts as text. Header and row are separate lists
 * matched by position alone, so a column added, moved or dropped in one needs the same change in
 * the other.
 */
#include "MixLogStatsTable.h"

namespace zcv {
namespace {

QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString numberCell(const std::optional<double>& value)
{
    // 6.5 becomes "6.50"; a missing figure stays distinct from a real 0.00.
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
}

} // namespace

QStringList mixLogStatsHeader()
{
    return {QStringLiteral("RECIPE"),   QStringLiteral("COUNT"),     QStringLiteral("FINAL_MEAN"),
            QStringLiteral("FINAL_SD"), QStringLiteral("FINAL_MIN"), QStringLiteral("FINAL_MAX"),
            QStringLiteral("DEV_MEAN"), QStringLiteral("DEV_SD"),    QStringLiteral("WATER_MEAN"),
            QStringLiteral("WATER_SD")};
}

QStringList mixLogStatsRow(const RecipeStats& s)
{
    // Tests whether a recipe is present, not its value, so recipe 0 would print "0" and not "All".
    // Further down, offTarget fills the DEV_ columns, while the _SD columns hold standard
    // deviations.
    return {s.recipe ? QString::number(*s.recipe) : QStringLiteral("All"),
            QString::number(s.batches),
            numberCell(s.finalPercent.mean),
            numberCell(s.finalPercent.deviation),
            numberCell(s.finalPercent.min),
            numberCell(s.finalPercent.max),
            numberCell(s.offTarget.mean),
            numberCell(s.offTarget.deviation),
            numberCell(s.totalWater.mean),
            numberCell(s.totalWater.deviation)};
}

QString mixLogCountsText(const MixLogCounts& counts)
{
    return QStringLiteral("%1 read, %2 skipped, %3 not read")
        .arg(counted(counts.recordsRead, "record", "records"),
             counted(counts.repeatsSkipped, "repeat", "repeats"),
             counted(counts.linesNotRead, "line", "lines"));
}

} // namespace zcv
