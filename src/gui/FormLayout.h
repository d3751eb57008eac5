#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <utility>

// Helpers for building the windows from their form layouts, which are measured in twips.
namespace zcv::gui {

// A twip is 1/1440 inch; at 96 dots per inch a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

constexpr int px(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

inline QSize twipSize(int width, int height)
{
    return {px(width), px(height)};
}

inline QRect twipRect(int x, int y, int width, int height)
{
    return {px(x), px(y), px(width), px(height)};
}

enum FontStyle { Plain = 0, Bold = 1, Italic = 2 };

// Arial in points, such as 8.25 or 9.75; fontconfig stands in a metric twin where Arial is
// missing.
QFont arial(qreal points, int style = Plain);

// A new control of type T on parent, named after the form's control.
template <typename T, typename... Args>
T* control(QWidget* parent, const char* name, Args&&... args)
{
    auto* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace zcv::gui
