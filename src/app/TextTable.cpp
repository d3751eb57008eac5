/*
 * Lays out rows in two passes, first measuring each column, then padding and joining: the rows (a,
 * bbb) and (cc, d) give widths 2 and 3 and the lines "a   bbb" and "cc  d".
 */
#include "TextTable.h"

namespace zcv {

QStringList alignedRows(const QList<QStringList>& rows)
{
    QList<qsizetype> widths;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows may differ in length, so a column is added when a row first reaches it.
            if (widths.size() <= i) {
                widths.append(0);
            }
            widths[i] = qMax(widths[i], row[i].size());
        }
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            cells.append(i + 1 < row.size() ? row[i].leftJustified(widths[i]) : row[i]);
        }
        lines.append(cells.join(QStringLiteral("  ")));
    }
    return lines;
}

} // namespace zcv
