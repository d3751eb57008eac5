#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zcv {

// A cell of a mix log record as a number. The unit writes a point or, on some units, a comma as
// the decimal mark; a comma is never a thousands separator. Blanks around the number are
// allowed; an empty cell and any other text are no number.
std::optional<double> mixLogNumber(QStringView cell);

// The cell with the decimal mark of a number changed to mark; every other character, and any
// cell that is no number, stays as written.
QString withDecimalMark(const QString& cell, QChar mark);

} // namespace zcv
