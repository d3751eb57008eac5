#pragma once

#include <QList>
#include <QStringList>

namespace zcv {

// A table's rows as lines, each column padded to its widest cell, two blanks between columns;
// the last cell of a row is not padded.
QStringList alignedRows(const QList<QStringList>& rows);

} // namespace zcv
