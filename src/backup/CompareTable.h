#pragma once

#include "Comparison.h"

#include <QByteArray>
#include <QList>

namespace zcv {

// The compare as a table of five columns: recipe ("System" for a system parameter), parameter,
// file, unit, and "yes" where the two differ.
QList<QByteArray> compareTableHeader();
QList<QByteArray> compareTableRow(const ComparedValue& value);

// The table as CSV: the header row, then one row per compared value; comma-separated, quoted
// where needed, every line ended by CR LF. A cell that a spreadsheet would take for a formula
// starts with an apostrophe.
QByteArray compareCsv(const Comparison& comparison);

} // namespace zcv
