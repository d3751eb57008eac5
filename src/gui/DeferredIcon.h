#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <functional>

namespace zcv::gui {

// An icon that is looked up when it is first drawn. Looking up a theme icon searches the icon
// theme's folders, which would otherwise hold up the window's first showing.
QIcon deferredIcon(std::function<QIcon()> lookUp);

// The application's style, but for the icon of the menu bar's extension button, which the menu
// bar asks for when it is made: that icon is looked up when first drawn (it rarely is). Its
// look-up reads image files through the image plugins, which would hold up the window's first
// showing.
class DeferredIconStyle final : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace zcv::gui
