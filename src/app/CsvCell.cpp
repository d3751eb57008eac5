/*
 * Guards a cell against formulas first and quotes it second, so the apostrophe lands inside the
 * quotes.
 */
#include "CsvCell.h"

namespace zcv {

QString csvCell(QString text, QChar separator, bool plain)
{
    static const QString FormulaStarts = QStringLiteral("=+-@");
    if (!plain && !text.isEmpty() && FormulaStarts.contains(text.front())) {
        text.prepend(QLatin1Char('\''));
    }
    if (text.contains(separator) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        // Doubled before the outer pair is added: a"b becomes "a""b".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace zcv
