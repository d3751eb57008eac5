#pragma once

#include <QList>
#include <QPointer>
#include <QTabWidget>

namespace zcv::gui {

// The tabbed page control of the main window: one row of equally wide tabs, 450 twips high.
// The form places the controls of a page relative to the whole page control, tab row
// included; place() takes such positions and maps them onto the page once the control has
// laid itself out.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int TabRowTwips = 450;

    explicit PageControl(QWidget* parent = nullptr);

    // Adds an empty page with the caption and returns it.
    QWidget* addPage(const QString& caption);
    // Puts control, a direct child of one of the pages, at rect: twips, relative to the page
    // control.
    void place(QWidget* control, const QRect& twips);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    struct Placement
    {
        QPointer<QWidget> control;
        QRect pixels; // relative to the page control
    };
    QList<Placement> placements_;
};

} // namespace zcv::gui
