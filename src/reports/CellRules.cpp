/*
 * Turns one stored field into a report cell: unreadable text passes through first, then a rule's
 * words take precedence over its divisor.
 */
#include "CellRules.h"

#include "ScaledText.h"

namespace zcv {

QByteArray cellText(const FieldValue& value, const CellRule& rule, bool newFormat,
                    bool decimalComma)
{
    if (!value.isNumber()) {
        return value.unreadable;
    }
    if (!rule.words.empty()) {
        for (const CodeWord& w : rule.words) {
            if (w.code == value.number) {
                return w.word;
            }
        }
        if (rule.otherWord) {
            return rule.otherWord;
        }
        return QByteArray::number(value.number);
    }
    // Under scaledCell(10000, 10) the divisor is 10000 for the new format, 10 for the earlier.
    const qint32 divisor = newFormat ? rule.divisor : rule.earlierDivisor;
    return ScaledText(value.number, divisor, decimalComma).toLatin1();
}

} // namespace zcv
