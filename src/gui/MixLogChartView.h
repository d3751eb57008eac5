#pragma once

#include "MixLogChart.h"

#include <QWidget>

namespace zcv::gui {

// A MixLogChart on screen: hovering a point shows its batch and values, clicking it reports the
// point.
class MixLogChartView final : public QWidget
{
    Q_OBJECT
public:
    explicit MixLogChartView(QWidget* parent = nullptr);

    void setChart(MixLogChart chart);
    void setMarked(QList<bool> marked);
    const MixLogChart& chart() const { return chart_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pointClicked(int point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MixLogChart chart_;
};

} // namespace zcv::gui
