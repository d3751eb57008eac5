#pragma once

#include "MixLogReader.h"

#include <QByteArray>
#include <QString>

namespace zcv {

// The two ways spreadsheets expect numbers and cells: comma between cells and a decimal point
// (English locales), or semicolon between cells and a decimal comma (most of Europe).
enum class CsvStyle { CommaPoint, SemicolonComma };

// The log as CSV: a header row "Batch", "Recipe", "Method" and the log's column titles, then one
// row per record in the log's order. UTF-8 with a byte-order mark, CR LF after every row, cells
// quoted as RFC 4180 asks. A number keeps its digits as written; only its decimal mark follows
// the style.
QByteArray mixLogCsv(const MixLog& log, CsvStyle style);

// Writes mixLogCsv to path, replacing a file there only once the new one is complete. A
// failure is of kind DiskWrite and names the file.
Result<void> saveMixLogCsv(const MixLog& log, CsvStyle style, const QString& path);

} // namespace zcv
