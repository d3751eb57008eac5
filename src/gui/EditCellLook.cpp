/*
 * Supplies fonts and backgrounds for table cells, where an invalid QVariant leaves the view's
 * default look.
 */
#include "EditCellLook.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace zcv::gui {

QVariant editCellFont(bool changed)
{
    if (!changed) {
        return {};
    }
    QFont bold;
    bold.setBold(true);
    return bold;
}

QVariant editCellBackground(bool changed, bool held)
{
    // Tested before changed, so a cell that is not held is hatched even if it is also marked as
    // changed.
    if (!held) {
        return QBrush(QColor(160, 160, 160), Qt::BDiagPattern);
    }
    return changed ? QVariant(QColor(255, 220, 220)) : QVariant();
}

QString notHeldTip()
{
    return QStringLiteral("Not held: the unit ended this line before it");
}

} // namespace zcv::gui
