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

} // namespace

std::optional<double> mixLogNumber(QStringView cell)
{
    if (!numberPattern().match(cell).hasMatch()) {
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
    if (!numberPattern().match(cell).hasMatch()) {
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
