#pragma once

#include <QVariant>

namespace zcv::gui {

// How the editor's tables show a cell: a changed value as the compare marks a difference (bold
// on a tinted background), a cell that the file does not hold hatched.
QVariant editCellFont(bool changed);
QVariant editCellBackground(bool changed, bool held);
// The tooltip of a cell that is not held.
QString notHeldTip();

} // namespace zcv::gui
