/*
 * Shows a chart in a widget and turns mouse positions into points. Painting, tooltips and clicks
 * all pass rect() to the chart, so the point found under the mouse is the one drawn there. The
 * setters replace the chart or its marks and schedule a repaint.
 */
#include "MixLogChartView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace zcv::gui {

MixLogChartView::MixLogChartView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The chart fills its whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    chart_.font = font();
}

void MixLogChartView::setChart(MixLogChart chart)
{
    chart_ = std::move(chart);
    // The widget's font replaces whichever one the given chart carried.
    chart_.font = font();
    update();
}

void MixLogChartView::setMarked(QList<bool> marked)
{
    chart_.marked = std::move(marked);
    update();
}

QSize MixLogChartView::sizeHint() const
{
    return {420, 220};
}

QSize MixLogChartView::minimumSizeHint() const
{
    return {240, 140};
}

bool MixLogChartView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int point = chart_.pointAt(help->pos(), rect());
        if (point < 0) {
            QToolTip::hideText();
            // With no point under the mouse, an old tip is hidden and the event is left
            // unaccepted.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), chart_.describe(point), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void MixLogChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    chart_.paint(painter, rect());
}

void MixLogChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int point = chart_.pointAt(event->position(), rect());
    // A click away from the points yields -1 and is not reported.
    if (point >= 0) {
        emit pointClicked(point);
    }
}

} // namespace zcv::gui
