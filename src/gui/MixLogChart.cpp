/*
 * Lays out and paints a line chart within a given rectangle. The layout is computed afresh from
 * the series, the font and the bounds on each call and nothing is cached, so painting and hit
 * testing agree as long as they get the same bounds. yAxis() picks the value range, plotArea()
 * leaves room for title, legend and labels, and xOf() and yOf() map points into what remains.
 * paint() works from back to front: bands, grid and axes, series, then rings.
 */
#include "MixLogChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace zcv::gui {
namespace {

constexpr double ChartMargin = 6;
constexpr double Gap = 4;
constexpr double SwatchWidth = 16;
constexpr double LegendSpacing = 14;
// The least room between two batch labels.
constexpr double LabelGap = 8;
constexpr double DotRadius = 2.5;
constexpr double RingRadius = 4.5;
constexpr int YTicksWanted = 5;
// Fewer than this many pixels per point, and the dots would merge into the line.
constexpr double PixelsPerDot = 6;

const QColor GridColor(224, 224, 224);
const QColor AxisColor(96, 96, 96);
const QColor TextColor(Qt::black);

// 1, 2 or 5 times a power of ten, near raw.
double roundStep(double raw)
{
    // The power of ten at or below raw, which leaves n from 1 up to 10. For raw 0.24 the magnitude
    // is 0.1 and n is 2.4, so the step is 0.2. The argument must be above zero for the logarithm.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / magnitude;
    return (n < 1.5 ? 1 : n < 3 ? 2 : n < 7 ? 5 : 10) * magnitude;
}

} // namespace

MixLogChart::YAxis MixLogChart::yAxis() const
{
    // Starting from the infinities, the first finite value becomes both the lowest and the
    // highest; NaN cells are passed over.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ChartSeries& line : series) {
        for (const double v : line.values) {
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    YAxis axis;
    // Without a finite value low is still infinite; the second test also catches a span too large
    // for a double.
    if (!std::isfinite(low) || !std::isfinite(high - low)) {
        return axis; // nothing to show: 0 to 1
    }
    // Equal or nearly equal values would give a span of about zero, and with it no usable step and
    // a division by zero in yOf(). A flat line at 50 gets the range 49 to 51 and so runs through
    // the middle.
    if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {
        low -= 1;
        high += 1;
    }
    // Values from 2.1 to 3.3 span 1.2, a fifth of which is 0.24, so the step is 0.2. The ends then
    // move outwards to multiples of the step, 2.0 and 3.4, and the labels get one decimal.
    axis.step = roundStep((high - low) / YTicksWanted);
    axis.low = std::floor(low / axis.step) * axis.step;
    axis.high = std::ceil(high / axis.step) * axis.step;
    // A step of 10 or more gives a negative number here, which the clamp turns into no decimals.
    axis.decimals = std::clamp(int(-std::floor(std::log10(axis.step))), 0, 6);
    return axis;
}

double MixLogChart::yOf(double value, const YAxis& axis, const QRectF& plot)
{
    // Device y grows downwards, so the value's share of the range is taken off the bottom. On an
    // axis from 10 to 50, the value 20 in a plot 160 high lies 40 above the bottom.
    return plot.bottom() - (value - axis.low) / (axis.high - axis.low) * plot.height();
}

QRectF MixLogChart::plotArea(const QRectF& bounds) const
{
    const QFontMetricsF metrics(font);
    const YAxis axis = yAxis();
    double labelWidth = 0;
    // The two ends stand for the labels between them, so the margin is known before any tick is
    // laid out.
    for (const double v : {axis.low, axis.high}) {
        labelWidth =
            std::max(labelWidth, metrics.horizontalAdvance(QString::number(v, 'f', axis.decimals)));
    }
    const double line = metrics.height();
    // The legend is laid out from the bounds alone, not from the plot; otherwise the two would
    // depend on each other.
    const QList<QPointF> legend = legendLayout(bounds);
    const double legendBottom =
        legend.isEmpty() ? bounds.top() + ChartMargin + line : legend.last().y() + line;
    // Room for half a batch label right of the last point.
    const double right = metrics.horizontalAdvance(QStringLiteral("00000")) / 2 + ChartMargin;
    QRectF plot =
        bounds.adjusted(ChartMargin + labelWidth + Gap, 0, -right, -(ChartMargin + line + Gap));
    plot.setTop(legendBottom + Gap);
    return plot;
}

double MixLogChart::xOf(int point, const QRectF& plot) const
{
    const int n = pointCount();
    // A single point sits in the middle; the formula below would divide by zero for it.
    if (n <= 1) {
        return plot.center().x();
    }
    return plot.left() + point * plot.width() / (n - 1);
}

double MixLogChart::legendEntryWidth(const ChartSeries& line) const
{
    return SwatchWidth + Gap + QFontMetricsF(font).horizontalAdvance(line.name);
}

QList<QPointF> MixLogChart::legendLayout(const QRectF& bounds) const
{
    const double line = QFontMetricsF(font).height();
    QList<QPointF> entries;
    QPointF at(bounds.left() + ChartMargin, bounds.top() + ChartMargin + line);
    for (const ChartSeries& s : series) {
        const double width = legendEntryWidth(s);
        // The first entry stays in the first row even if it is too wide, since a break before it
        // would leave an empty row.
        if (!entries.isEmpty() && at.x() + width > bounds.right() - ChartMargin) {
            at = QPointF(bounds.left() + ChartMargin, at.y() + line);
        }
        entries.append(at);
        at.rx() += width + LegendSpacing;
    }
    return entries;
}

int MixLogChart::labelStep(double plotWidth) const
{
    const int n = pointCount();
    // Rounded up, so that at most XLabelsWanted labels result: 95 points give a step of 10 and
    // labels at 0, 10 and so on to 90.
    int step = std::max(1, (n + XLabelsWanted - 1) / XLabelsWanted);
    if (n > 1) {
        // The longest label by its characters stands for the widest: measuring every one of
        // ten thousand would cost more than the drawing.
        const QString* longest = &batches.first();
        for (const QString& batch : batches) {
            if (batch.size() > longest->size()) {
                longest = &batch;
            }
        }
        // In a plot 300 wide, 95 points lie about 3.2 apart; a label that needs 40 with its gap
        // then raises the step from 10 to 13.
        const double pitch = plotWidth / (n - 1);
        const double needed = QFontMetricsF(font).horizontalAdvance(*longest) + LabelGap;
        step = std::max(step, int(std::ceil(needed / pitch)));
    }
    return step;
}

int MixLogChart::pointAt(const QPointF& pos, const QRectF& bounds) const
{
    const int n = pointCount();
    const QRectF plot = plotArea(bounds);
    // The plot is widened by the ring's radius, so that a ring at its edge can be hit over its
    // whole extent.
    if (n == 0 || !plot.adjusted(-RingRadius, -RingRadius, RingRadius, RingRadius).contains(pos)) {
        return -1;
    }
    const double step = n > 1 ? plot.width() / (n - 1) : plot.width();
    // The clamp serves positions in that widened edge: with points 2 apart, a position 4 left of
    // the plot rounds to -2 and becomes point 0.
    const int point =
        n > 1 ? std::clamp(int(std::lround((pos.x() - plot.left()) / step)), 0, n - 1) : 0;
    return std::abs(xOf(point, plot) - pos.x()) <= std::max(step / 2, RingRadius) ? point : -1;
}

QString MixLogChart::describe(int point) const
{
    QString text = QStringLiteral("Batch %1").arg(batches.value(point));
    for (const ChartSeries& line : series) {
        // value() returns an empty string past the end, so a series with fewer cells than batches
        // shows a dash.
        const QString cell = line.cells.value(point).trimmed();
        text +=
            QStringLiteral("\n%1: %2").arg(line.name, cell.isEmpty() ? QStringLiteral("-") : cell);
    }
    return text;
}

void MixLogChart::paint(QPainter& painter, const QRectF& bounds) const
{
    // Pairs with restore() at the end, so the caller's painter gets back its font, pen, brush and
    // render hints.
    painter.save();
    painter.setFont(font);
    painter.fillRect(bounds, Qt::white);
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    const QRectF plot = plotArea(bounds);
    const YAxis axis = yAxis();
    const int n = pointCount();

    // Title, then the legend: a swatch of each series' colour and its name.
    QFont titleFont = font;
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(TextColor);
    painter.drawText(
        QRectF(bounds.left() + ChartMargin, bounds.top() + ChartMargin, bounds.width(), line),
        Qt::AlignLeft | Qt::AlignVCenter, title);
    // Back to the plain font before the legend, whose widths were measured with it.
    painter.setFont(font);
    const QList<QPointF> legend = legendLayout(bounds);
    for (qsizetype i = 0; i < series.size(); ++i) {
        const ChartSeries& s = series[i];
        // legendLayout() returns one position per series in the same order, so the index fits both
        // lists.
        const QPointF at = legend[i];
        painter.fillRect(QRectF(at.x(), at.y() + line / 2 - 2, SwatchWidth, 4), s.color);
        painter.setPen(TextColor);
        painter.drawText(
            QRectF(at.x() + SwatchWidth + Gap, at.y(), metrics.horizontalAdvance(s.name) + 1, line),
            Qt::AlignLeft | Qt::AlignVCenter, s.name);
    }

    // Marked batches: a band behind everything else in the plot.
    const double step = n > 1 ? plot.width() / (n - 1) : plot.width();
    // The band follows the point spacing within limits: it stays visible at 3 where points are
    // crowded and stops at 9 where they are far apart.
    const double bandWidth = std::clamp(step, 3.0, 9.0);
    for (int i = 0; i < n; ++i) {
        if (isMarked(i)) {
            painter.fillRect(
                QRectF(xOf(i, plot) - bandWidth / 2, plot.top(), bandWidth, plot.height()),
                MarkColor);
        }
    }

    // The y-axis: grid lines and labels at round values.
    const int ticks = int(std::lround((axis.high - axis.low) / axis.step));
    for (int t = 0; t <= ticks; ++t) {
        // Computed from the tick's index rather than by adding up steps, so rounding errors do not
        // build up.
        const double value = axis.low + t * axis.step;
        const double y = yOf(value, axis, plot);
        painter.setPen(GridColor);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(TextColor);
        painter.drawText(
            QRectF(bounds.left(), y - line / 2, plot.left() - Gap - bounds.left(), line),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', axis.decimals));
    }
    // The x-axis: a tick and the batch under every labelStep-th point.
    const int labels = labelStep(plot.width());
    for (int i = 0; i < n; i += labels) {
        const double px = xOf(i, plot);
        painter.setPen(AxisColor);
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + Gap));
        painter.setPen(TextColor);
        const double width = metrics.horizontalAdvance(batches[i]);
        painter.drawText(QRectF(px - width / 2 - 1, plot.bottom() + Gap, width + 2, line),
                         Qt::AlignCenter, batches[i]);
    }
    painter.setPen(AxisColor);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // Set after the grid and axes, which are drawn without requesting smoothing, and in time for
    // the sloping lines and the rings.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartSeries& s : series) {
        paintSeries(painter, s, axis, plot);
    }
    // Rings around the marked points, above the lines.
    painter.setPen(QPen(TextColor, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < n; ++i) {
        if (!isMarked(i)) {
            continue;
        }
        for (const ChartSeries& s : series) {
            // A series may be shorter than the batches; the missing value reads as NaN and gets no
            // ring.
            const double v = s.values.value(i, NoValue);
            if (std::isfinite(v)) {
                painter.drawEllipse(QPointF(xOf(i, plot), yOf(v, axis, plot)), RingRadius,
                                    RingRadius);
            }
        }
    }
    painter.restore();
}

void MixLogChart::paintSeries(QPainter& painter, const ChartSeries& s, const YAxis& axis,
                              const QRectF& plot) const
{
    // Values beyond the last batch have no x position and are left out.
    const int n = int(std::min<qsizetype>(s.values.size(), pointCount()));
    // In a plot 600 wide, the reduction begins above 1200 points.
    const bool dense = n > 2 * plot.width();
    // Dense lines in a hairline, which the raster engine draws many times faster than a wider
    // pen with round ends; sparse ones wider, with round joins.
    painter.setPen(dense ? QPen(s.color, 0) : QPen(s.color, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(s.color);
    // Single segments rather than one polyline: the raster engine fills a wide polyline as one
    // path, which costs far more than its segments once it has thousands of points.
    QPolygonF run;
    // Draws the points gathered so far and empties the run for the next stretch of line.
    const auto flush = [&] {
        // A value with gaps on both sides has no segment to belong to and would otherwise not
        // show.
        if (run.size() == 1) {
            painter.drawPoint(run.first());
        } else if (run.size() > 1) {
            QList<QLineF> segments;
            segments.reserve(run.size() - 1);
            for (qsizetype i = 1; i < run.size(); ++i) {
                segments.append(QLineF(run[i - 1], run[i]));
            }
            painter.drawLines(segments);
        }
        run.clear();
    };
    if (dense) {
        // More points than pixels: per pixel column the first, lowest, highest and last value
        // in their order, which looks the same as every point and costs a few per column.
        int column = std::numeric_limits<int>::min();
        int first = -1, low = -1, high = -1, last = -1;
        const auto emitColumn = [&] {
            if (first < 0) {
                return;
            }
            QList<int> order{first, low, high, last};
            // Sorting the indices restores the order from left to right, and unique() drops a
            // point that fills several roles. With first 40, low 43, high 41 and last 44, the
            // points drawn are 40, 41, 43 and 44; a column that rises steadily keeps just its
            // first and last.
            std::sort(order.begin(), order.end());
            order.erase(std::unique(order.begin(), order.end()), order.end());
            for (const int i : order) {
                run.append(QPointF(xOf(i, plot), yOf(s.values[i], axis, plot)));
            }
        };
        for (int i = 0; i < n; ++i) {
            const double v = s.values[i];
            if (!std::isfinite(v)) {
                continue;
            }
            const int c = int(xOf(i, plot));
            // The finished column is emitted before its indices are overwritten. Its successor
            // starts with this point in the first three roles, so the comparisons below have valid
            // indices.
            if (c != column) {
                emitColumn();
                column = c;
                first = low = high = i;
            }
            if (v < s.values[low]) {
                low = i;
            }
            if (v > s.values[high]) {
                high = i;
            }
            last = i;
        }
        // The last column has no successor to trigger its output.
        emitColumn();
        flush();
        return;
    }
    // A plot 600 wide shows dots for up to 100 points.
    const bool dots = n <= plot.width() / PixelsPerDot;
    for (int i = 0; i < n; ++i) {
        const double v = s.values[i];
        if (!std::isfinite(v)) {
            flush(); // an empty cell breaks the line
            continue;
        }
        const QPointF at(xOf(i, plot), yOf(v, axis, plot));
        run.append(at);
        if (dots) {
            painter.drawEllipse(at, DotRadius, DotRadius);
        }
    }
    // Draws the stretch after the last gap, or the whole line if there was none.
    flush();
}

QImage MixLogChart::image(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage has undefined pixels; paint() first fills the whole bounds with white, which
    // covers them.
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace zcv::gui
