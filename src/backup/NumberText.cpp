/*
 * Turns typed text into numbers: a pattern first limits what counts as a decimal, then Qt converts
 * it, and rounding builds on that result.
 */
#include "NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace zcv {

std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

std::optional<double> readRoundedNumber(const QString& text)
{
    const auto value = readDecimal(text);
    return value ? std::optional<double>(roundHalfEven(*value)) : std::nullopt;
}

} // namespace zcv
