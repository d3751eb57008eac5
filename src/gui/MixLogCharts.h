#pragma once

#include "MixLogChart.h"

#include <QList>

namespace zcv::gui {

class MixLogTableModel;

// What one chart of the viewer shows: its title, the log columns it draws and the file name
// its PNG is offered under.
struct MixLogChartKind
{
    QString title;
    QStringList columns;
    QString fileName;
};

// Moisture, water, water/cement and the deviations, in the order the viewer shows them.
const QList<MixLogChartKind>& mixLogChartKinds();

// The chart of kind over the table's rows, one point per row in the order given. A column the
// log does not have is left out of the chart.
MixLogChart makeMixLogChart(const MixLogChartKind& kind, const MixLogTableModel& table,
                            const QList<int>& rows);

} // namespace zcv::gui
