#include "MixLogNumber.h"

#include <QRegularExpression>

namespace zcv {
namespace {

// Sign, digits and at most one decimal mark, with a digit on at least one side of the mark.
const QRegularExpression& numberPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return pattern;
}

bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// numberPattern() worked out by hand for a cell of ASCII characters, which nearly every cell
// is: a log of ten thousand batches has a hundred thousand of them, and the pattern costs many
// times more. None for any other cell.
std::optional<bool> asciiMatch(QStringView cell)
{
    for (const QChar c : cell) {
        if (c.unicode() >= 0x80) {
            return std::nullopt;
        }
    }
    const qsizetype n = cell.size();
    qsizetype i = 0;
    while (i < n && isBlank(cell[i].unicode())) {
        ++i;
    }
    if (i < n && (cell[i] == u'+' || cell[i] == u'-')) {
        ++i;
    }
    qsizetype before = 0;
    while (i < n && isDigit(cell[i].unicode())) {
        ++i;
        ++before;
    }
    qsizetype after = 0;
    if (i < n && (cell[i] == u'.' || cell[i] == u',')) {
        ++i;
        while (i < n && isDigit(cell[i].unicode())) {
            ++i;
            ++after;
        }
    }
    while (i < n && isBlank(cell[i].unicode())) {
        ++i;
    }
    return i == n && (before > 0 || after > 0);
}

bool isNumber(QStringView cell)
{
    const std::optional<bool> ascii = asciiMatch(cell);
    return ascii ? *ascii : numberPattern().match(cell).hasMatch();
}

} // namespace

std::optional<double> mixLogNumber(QStringView cell)
{
    if (!isNumber(cell)) {
        return std::nullopt;
    }
    QString text = cell.trimmed().toString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok); // always the C locale
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString withDecimalMark(const QString& cell, QChar mark)
{
    if (!isNumber(cell)) {
        return cell;
    }
    QString text = cell;
    for (QChar& c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            c = mark;
        }
    }
    return text;
}

} // namespace zcv
