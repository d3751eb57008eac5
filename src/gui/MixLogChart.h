#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

class QPainter;

namespace zcv::gui {

// One line of a chart: a column of the log, a value per point (NaN where the cell is empty or
// no number) and the cells as written, for the tooltip.
struct ChartSeries
{
    QString name;
    QColor color;
    QList<double> values;
    QStringList cells;
};

// A line chart of batches in log order, drawn with QPainter into any paint device: a title, a
// legend with each series' colour, a y-axis with about five round ticks, and an x-axis labelled
// with batch numbers thinned to about ten. Marked points get a band behind them and a ring.
// Knows nothing of widgets, so that it draws the same on screen, into an image and into a PDF.
class MixLogChart
{
public:
    static constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
    // About this many batch labels on the x-axis, whatever the count.
    static constexpr int XLabelsWanted = 10;
    // The band behind a marked point.
    static inline const QColor MarkColor{255, 213, 79};

    QString title;
    QStringList batches; // the x-axis: one batch label per point
    QList<ChartSeries> series;
    QList<bool> marked; // per point; shorter than batches where nothing further is marked
    QFont font;

    int pointCount() const { return int(batches.size()); }
    bool isMarked(int point) const { return point < marked.size() && marked[point]; }

    // The rectangle inside bounds that the lines are drawn in.
    QRectF plotArea(const QRectF& bounds) const;
    double xOf(int point, const QRectF& plot) const;
    // Every how many points the x-axis has a batch label: about ten labels, fewer where a plot
    // that narrow would make them overlap; every point when there are few.
    int labelStep(double plotWidth) const;
    // The point whose x is nearest to pos, when pos is inside the plot and at most half a step
    // (or a few pixels) from it; -1 otherwise.
    int pointAt(const QPointF& pos, const QRectF& bounds) const;
    // "Batch 0412" and a line per series with its cell as written.
    QString describe(int point) const;

    void paint(QPainter& painter, const QRectF& bounds) const;
    QImage image(const QSize& size) const;

private:
    struct YAxis
    {
        double low = 0;
        double high = 1;
        double step = 1;
        int decimals = 0;
    };
    YAxis yAxis() const;
    // Where each series' legend entry starts: in rows below the title, as many to a row as fit.
    QList<QPointF> legendLayout(const QRectF& bounds) const;
    double legendEntryWidth(const ChartSeries& line) const;
    static double yOf(double value, const YAxis& axis, const QRectF& plot);
    void paintSeries(QPainter& painter, const ChartSeries& line, const YAxis& axis,
                     const QRectF& plot) const;
};

} // namespace zcv::gui
