/*
 * Lays out controls on tab pages from positions given against the whole page control. Each
 * placement is kept and applied again on show and resize, since a page's offset is known only
 * after the tab widget has laid itself out.
 */
#include "PageControl.h"

#include "FormLayout.h"

#include <QTabBar>

namespace zcv::gui {
namespace {

// Tabs share the width of the page control equally and have the form's row height.
class TabRow final : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(px(PageControl::TabRowTwips));
        // Integer division: 1000 pixels over 3 tabs gives 333 each. With no tabs the base width
        // stands, which also avoids dividing by zero.
        if (count() > 0 && parentWidget()) {
            size.setWidth(parentWidget()->width() / count());
        }
        return size;
    }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new TabRow(this));
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

QWidget* PageControl::addPage(const QString& caption)
{
    auto* page = new QWidget;
    addTab(page, caption);
    return page;
}

void PageControl::place(QWidget* control, const QRect& twips)
{
    placements_.append({control, twipRect(twips.x(), twips.y(), twips.width(), twips.height())});
    placeControls();
}

void PageControl::showEvent(QShowEvent* event)
{
    // The pages get their final geometry here.
    QTabWidget::showEvent(event);
    placeControls();
}

void PageControl::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    placeControls();
}

void PageControl::placeControls()
{
    for (const Placement& placement : std::as_const(placements_)) {
        // A control deleted since place() leaves a null pointer in the list.
        if (!placement.control) {
            continue;
        }
        const QPoint pageOrigin = placement.control->parentWidget()->mapTo(this, QPoint(0, 0));
        // With the page's origin at (2, 30), a control meant for (10, 50) goes to (8, 20) on its
        // page.
        placement.control->setGeometry(placement.pixels.translated(-pageOrigin));
    }
}

} // namespace zcv::gui
