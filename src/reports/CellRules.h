#pragma once

#include "ValueFields.h"

#include <QByteArray>

#include <span>

namespace zcv {

// A mode code and the word a report writes for it.
struct CodeWord
{
    qint32 code;
    const char* word;
};

// How a report writes a stored value: as the integer, scaled to its display unit, or as a word.
struct CellRule
{
    qint32 divisor = 1;              // ScaledText of value and divisor; 1 writes the integer
    qint32 earlierDivisor = 1;       // the divisor for a file of the earlier layout
    std::span<const CodeWord> words; // a word for each listed code
    const char* otherWord = nullptr; // the word for any other code; none writes the number
};

constexpr CellRule integerCell()
{
    return {};
}
constexpr CellRule scaledCell(qint32 divisor)
{
    return {divisor, divisor, {}, nullptr};
}
constexpr CellRule scaledCell(qint32 currentDivisor, qint32 earlierDivisor)
{
    return {currentDivisor, earlierDivisor, {}, nullptr};
}
constexpr CellRule wordCell(std::span<const CodeWord> words, const char* otherWord = nullptr)
{
    return {1, 1, words, otherWord};
}

// The cell text of value under rule. newFormat picks the divisor; decimalComma the separator.
// A field that holds no whole number is written as it stands.
QByteArray cellText(const FieldValue& value, const CellRule& rule, bool newFormat,
                    bool decimalComma);

} // namespace zcv
