/*
 * Turns a loaded mix log into the data of one chart at a time. A fixed list of chart kinds names
 * the log columns to draw; the builder looks each one up in the table model and copies its numbers
 * and texts for the given rows. Labels, values and cells run parallel, so point i means rows[i] in
 * all of them.
 */
#include "MixLogCharts.h"

#include "MixLogTableModel.h"

namespace zcv::gui {
namespace {

// Told apart also by readers who confuse red and green: blue, orange, green, purple.
const QList<QColor> SeriesColors{QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                 QColor(148, 103, 189)};

} // namespace

const QList<MixLogChartKind>& mixLogChartKinds()
{
    // A kind's place in this list is also its chart's index in MixLogViewer, for drawing and for
    // the PNG name.
    static const QList<MixLogChartKind> kinds{
        {QStringLiteral("Moisture per batch"),
         {QStringLiteral("Dry Moisture %"), QStringLiteral("Calc Target %"),
          QStringLiteral("Final %")},
         QStringLiteral("MixLogMoisture.png")},
        {QStringLiteral("Water per batch"),
         {QStringLiteral("Pre-wet water"), QStringLiteral("Calc Water"),
          QStringLiteral("Trim Water"), QStringLiteral("Total Water")},
         QStringLiteral("MixLogWater.png")},
        {QStringLiteral("Water/Cement"),
         {QStringLiteral("Water/Cement")},
         QStringLiteral("MixLogWaterCement.png")},
        {QStringLiteral("Deviations"),
         {QStringLiteral("Dry Deviation %"), QStringLiteral("Wet Deviation %")},
         QStringLiteral("MixLogDeviations.png")},
    };
    return kinds;
}

MixLogChart makeMixLogChart(const MixLogChartKind& kind, const MixLogTableModel& table,
                            const QList<int>& rows)
{
    MixLogChart chart;
    chart.title = kind.title;
    chart.batches.reserve(rows.size());
    for (const int row : rows) {
        chart.batches.append(table.batchLabel(row));
    }
    for (qsizetype i = 0; i < kind.columns.size(); ++i) {
        const int column = table.columnOf(kind.columns[i]);
        if (column < 0) {
            continue;
        }
        // The colour follows the place in kind.columns, not the number of series drawn: without
        // "Dry Moisture %", "Calc Target %" is still i = 1 and orange.
        ChartSeries series{kind.columns[i], SeriesColors[i % SeriesColors.size()], {}, {}};
        series.values.reserve(rows.size());
        series.cells.reserve(rows.size());
        const QList<double>& numbers = table.numbers(column);
        for (const int row : rows) {
            // A cell that is no number goes in as NaN; skipping it would shift the later points.
            series.values.append(numbers[row]);
            series.cells.append(table.cell(row, column));
        }
        chart.series.append(std::move(series));
    }
    return chart;
}

} // namespace zcv::gui
