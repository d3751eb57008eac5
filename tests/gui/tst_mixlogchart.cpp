// The mix log chart drawn offscreen into an image: what lands where, checked on the pixels.

#include "gui/MixLogChart.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace zcv::gui;

namespace {

const QColor Blue(31, 119, 180);
const QColor Orange(255, 127, 14);

bool near(QRgb pixel, const QColor& color, int tolerance = 40)
{
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green()) +
               std::abs(qBlue(pixel) - color.blue()) <=
           tolerance;
}

// How many pixels of rect are near color.
int countNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 40)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// Text is drawn black; antialiased edges come out grey.
int darkPixels(const QImage& image, const QRect& rect)
{
    return countNear(image, rect, Qt::black, 200);
}

// Batches 0001 onwards, two series with values that rise and fall.
MixLogChart chartOf(int points)
{
    MixLogChart chart;
    chart.title = QStringLiteral("Moisture per batch");
    ChartSeries dry{QStringLiteral("Dry Moisture %"), Blue, {}, {}};
    ChartSeries wet{QStringLiteral("Final %"), Orange, {}, {}};
    for (int i = 0; i < points; ++i) {
        chart.batches.append(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        dry.values.append(2.0 + i % 3);
        dry.cells.append(QString::number(2.0 + i % 3, 'f', 2));
        wet.values.append(6.0 + (i % 2) * 0.5);
        wet.cells.append(QString::number(6.0 + (i % 2) * 0.5, 'f', 2));
    }
    chart.series = {dry, wet};
    return chart;
}

} // namespace

class TestMixLogChart : public QObject
{
    Q_OBJECT
private slots:
    void eachSeriesInItsColourInsideThePlot();
    void markedPointWhereItsBatchIs();
    void axisLabelsDrawnAndThinned();
    void labelStepKeepsAboutTenLabels_data();
    void labelStepKeepsAboutTenLabels();
    void narrowChartKeepsLabelsApartAndWrapsItsLegend();
    void pointAtFindsTheNearestBatch();
    void emptyCellsAndAnEmptyChart();
};

void TestMixLogChart::eachSeriesInItsColourInsideThePlot()
{
    const MixLogChart chart = chartOf(6);
    const QImage image = chart.image(QSize(500, 260));
    const QRect plot = chart.plotArea(image.rect()).toAlignedRect();
    const QRect outside(0, plot.bottom() + 4, image.width(), image.height() - plot.bottom() - 4);
    for (const QColor& color : {Blue, Orange}) {
        QVERIFY2(countNear(image, plot, color) > 20, qPrintable(color.name()));
        QCOMPARE(countNear(image, outside, color), 0); // nothing below the x-axis
    }
    // The legend has a swatch of each colour above the plot.
    const QRect legend(0, 0, image.width(), plot.top() - 1);
    QVERIFY(countNear(image, legend, Blue, 0) > 10);
    QVERIFY(countNear(image, legend, Orange, 0) > 10);
    // Dry moisture (2 to 4) lies below Final % (6 to 6.5): the blue in the lower half.
    const QRect lowerHalf(QPoint(plot.left(), plot.center().y()), plot.bottomRight());
    QCOMPARE(countNear(image, lowerHalf, Blue), countNear(image, plot, Blue));
    QCOMPARE(countNear(image, lowerHalf, Orange), 0);
}

void TestMixLogChart::markedPointWhereItsBatchIs()
{
    MixLogChart chart = chartOf(8);
    const QImage unmarked = chart.image(QSize(500, 260));
    QCOMPARE(countNear(unmarked, unmarked.rect(), MixLogChart::MarkColor, 0), 0);

    chart.marked = {false, false, true};
    const QImage image = chart.image(QSize(500, 260));
    const QRectF plot = chart.plotArea(image.rect());
    const int x = int(chart.xOf(2, plot));
    const QRect band(x - 2, int(plot.top()), 5, int(plot.height()));
    QVERIFY(countNear(image, band, MixLogChart::MarkColor, 0) > plot.height());
    // Nowhere else: not at the neighbours, not outside the plot.
    const int marks = countNear(image, image.rect(), MixLogChart::MarkColor, 0);
    QCOMPARE(countNear(image, band.adjusted(-8, -2, 8, 2), MixLogChart::MarkColor, 0), marks);
    // A ring around each series' point of that batch: dark pixels in the band.
    QVERIFY(darkPixels(image, band) > 4);
    QCOMPARE(darkPixels(unmarked, band), 0);
}

void TestMixLogChart::axisLabelsDrawnAndThinned()
{
    // 95 batches: a label every 10th, at 0001, 0011, ... 0091.
    const MixLogChart chart = chartOf(95);
    const QImage image = chart.image(QSize(900, 300));
    const QRectF plot = chart.plotArea(image.rect());
    QCOMPARE(chart.labelStep(plot.width()), 10);
    const int lineHeight = QFontMetrics(chart.font).height();
    const auto underPoint = [&](int point) {
        const int x = int(chart.xOf(point, plot));
        return QRect(x - 3, int(plot.bottom()) + 6, 7, lineHeight);
    };
    for (int point = 0; point < 95; point += 10) {
        QVERIFY2(darkPixels(image, underPoint(point)) > 3, qPrintable(QString::number(point)));
        QVERIFY2(darkPixels(image, underPoint(point + 5)) == 0,
                 qPrintable(QString::number(point + 5)));
    }
    // The y-axis labels left of the plot, one per grid line, and none right of it.
    const QRect yLabels(0, int(plot.top()) - lineHeight / 2, int(plot.left()) - 2,
                        int(plot.height()) + lineHeight);
    QVERIFY(darkPixels(image, yLabels) > 30);
    const QRect rightOfPlot(int(plot.right()) + 2, int(plot.top()), 3, int(plot.height()));
    QCOMPARE(darkPixels(image, rightOfPlot), 0);
    // The title above.
    QVERIFY(darkPixels(image, QRect(0, 0, image.width(), lineHeight + 6)) > 30);
}

void TestMixLogChart::labelStepKeepsAboutTenLabels_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("step");

    QTest::newRow("one") << 1 << 1;
    QTest::newRow("ten") << 10 << 1;
    QTest::newRow("eleven") << 11 << 2;
    QTest::newRow("hundred") << 100 << 10;
    QTest::newRow("ten thousand and one") << 10001 << 1001;
}

void TestMixLogChart::labelStepKeepsAboutTenLabels()
{
    QFETCH(int, points);
    QFETCH(int, step);
    const MixLogChart chart = chartOf(points);
    QCOMPARE(chart.labelStep(1e6), step); // room for any label
    const int labels = (points + step - 1) / step;
    QVERIFY(labels <= MixLogChart::XLabelsWanted);
    QVERIFY(labels >= std::min(points, MixLogChart::XLabelsWanted / 2));
}

void TestMixLogChart::narrowChartKeepsLabelsApartAndWrapsItsLegend()
{
    // 60 batches in a narrow chart, with four series whose legend does not fit on one line.
    MixLogChart chart = chartOf(60);
    const QList<QColor> colors{Blue, Orange, QColor(44, 160, 44), QColor(148, 103, 189)};
    chart.series.append(chart.series);
    for (qsizetype i = 0; i < chart.series.size(); ++i) {
        chart.series[i].name = QStringLiteral("A long series name %1").arg(i + 1);
        chart.series[i].color = colors[i];
    }
    const QImage image = chart.image(QSize(300, 260));
    const QRectF plot = chart.plotArea(image.rect());
    const int step = chart.labelStep(plot.width());
    QVERIFY(step > 6); // 60 points would make ten labels, too many for the width
    // Between two labels a column of the label row stays clear.
    const int lineHeight = QFontMetrics(chart.font).height();
    for (int point = 0; point + step < 60; point += step) {
        bool gap = false;
        for (int x = int(chart.xOf(point, plot)); x < int(chart.xOf(point + step, plot)); ++x) {
            gap = gap || darkPixels(image, QRect(x, int(plot.bottom()) + 6, 1, lineHeight)) == 0;
        }
        QVERIFY2(gap, qPrintable(QString::number(point)));
    }
    // Every swatch of the legend above the plot, on more than one line.
    const QRect legend(0, 0, image.width(), int(plot.top()) - 1);
    for (const QColor& color : colors) {
        QVERIFY2(countNear(image, legend, color, 0) > 10, qPrintable(color.name()));
    }
    QVERIFY(plot.top() > 3.5 * lineHeight);
}

void TestMixLogChart::pointAtFindsTheNearestBatch()
{
    const MixLogChart chart = chartOf(5);
    const QRectF bounds(0, 0, 500, 260);
    const QRectF plot = chart.plotArea(bounds);
    const double y = plot.center().y();
    const double step = chart.xOf(1, plot) - chart.xOf(0, plot);
    QCOMPARE(chart.pointAt({chart.xOf(3, plot), y}, bounds), 3);
    QCOMPARE(chart.pointAt({chart.xOf(3, plot) + step * 0.4, y}, bounds), 3);
    QCOMPARE(chart.pointAt({chart.xOf(3, plot) + step * 0.6, y}, bounds), 4);
    QCOMPARE(chart.pointAt({chart.xOf(0, plot), y}, bounds), 0);
    QCOMPARE(chart.pointAt({chart.xOf(2, plot), plot.top() - 20}, bounds), -1);    // the legend
    QCOMPARE(chart.pointAt({chart.xOf(2, plot), plot.bottom() + 20}, bounds), -1); // the labels
    QCOMPARE(chart.describe(1), QStringLiteral("Batch 0002\nDry Moisture %: 3.00\nFinal %: 6.50"));
}

void TestMixLogChart::emptyCellsAndAnEmptyChart()
{
    // A series without any number, and a chart without points, still draw their frame.
    MixLogChart chart = chartOf(4);
    chart.series[1].values.fill(MixLogChart::NoValue);
    chart.series[1].cells.fill(QString());
    const QImage image = chart.image(QSize(400, 240));
    const QRect plot = chart.plotArea(image.rect()).toAlignedRect();
    QVERIFY(countNear(image, plot, Blue) > 10);
    QCOMPARE(countNear(image, plot, Orange), 0);
    QCOMPARE(chart.describe(0), QStringLiteral("Batch 0001\nDry Moisture %: 2.00\nFinal %: -"));

    MixLogChart empty;
    empty.title = QStringLiteral("Deviations");
    const QImage blank = empty.image(QSize(400, 240));
    QVERIFY(darkPixels(blank, QRect(0, 0, 400, 30)) > 10); // the title
    QCOMPARE(empty.pointAt({200, 120}, blank.rect()), -1);
}

QTEST_MAIN(TestMixLogChart)
#include "tst_mixlogchart.moc"
