#pragma once

#include <QIcon>

#include <functional>

namespace zcv::gui {

// An icon that is looked up when it is first drawn. Looking up a theme icon searches the icon
// theme's folders, which would otherwise hold up the window's first showing.
QIcon deferredIcon(std::function<QIcon()> lookUp);

} // namespace zcv::gui
