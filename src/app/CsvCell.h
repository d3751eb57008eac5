#pragma once

#include <QString>

namespace zcv {

// A cell of a CSV row as spreadsheets read it safely. Cells come from a unit on a serial line
// or from a file: one that opens like a formula ("=", "+", "-", "@") gets a leading apostrophe,
// so that a spreadsheet shows it rather than runs it, unless the caller knows it for plain
// (a number such as "-2000"). A cell holding the separator, a quote or a line end is quoted as
// RFC 4180 asks.
QString csvCell(QString text, QChar separator, bool plain);

} // namespace zcv
