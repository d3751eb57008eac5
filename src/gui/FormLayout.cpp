/*
 * Builds the Arial font for the windows, turning the FontStyle bits into bold and italic.
 */
#include "FormLayout.h"

namespace zcv::gui {

QFont arial(qreal points, int style)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold((style & Bold) != 0);
    font.setItalic((style & Italic) != 0);
    return font;
}

} // namespace zcv::gui
