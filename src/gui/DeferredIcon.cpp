/*
 * Postpones an icon look-up by wrapping it in an icon engine, which calls it at the first paint or
 * pixmap request and keeps the result for later ones. The style applies this to the two tool bar
 * extension icons and leaves the others to QProxyStyle.
 */
#include "DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace zcv::gui {
namespace {

class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> lookUp) : lookUp_(std::move(lookUp)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    // Asked when the views lay out their items, before anything is drawn.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // A copy made before the look-up does its own later; one made afterwards carries the found
    // icon along.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        // The optional records that the look-up has run, so even a null icon is kept and not
        // looked up again.
        if (!icon_) {
            icon_ = lookUp_();
        }
        return *icon_;
    }

    std::function<QIcon()> lookUp_;
    std::optional<QIcon> icon_;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> lookUp)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine(std::move(lookUp)));
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // The deferred call leaves out option and widget, since those pointers may no longer be valid
    // when the icon is drawn.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        // The base style lives as long as this style, which outlives every widget.
        return deferredIcon([base = baseStyle(), icon] { return base->standardIcon(icon); });
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace zcv::gui
