/*
 * Decides whether a typed value may stand at its place in a backup file, and in which text form.
 * convertedOnRestore picks one of two paths: a value that is not converted must be a whole number,
 * while one the restore converts may be a decimal and goes through a trial conversion here. The
 * text returned is still the unconverted value, since the restore does the converting.
 */
#include "RestorableValue.h"

#include "Conversion.h"
#include "NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zcv {
namespace {

// The values an earlier-format file's restore converts (see RestoreWrites).
constexpr int ConvertedMeterFlow = 102;
constexpr int ConvertedSystemOffset = 117;
constexpr int ConvertedSystemGain = 118;
constexpr int ConvertedRecipeOffset = 19;
constexpr int ConvertedRecipeGain = 20;

// Both bounds are exact as doubles, so the comparisons do not round at the edges: 2147483647
// passes and 2147483648 does not.
constexpr double LowestRestorableValue = std::numeric_limits<qint32>::min();
constexpr double HighestRestorableValue = std::numeric_limits<qint32>::max();

QString wholeNumberRange()
{
    return QStringLiteral("whole number from %1 to %2")
        .arg(std::numeric_limits<qint32>::min())
        .arg(std::numeric_limits<qint32>::max());
}

Failure refusedRestoreValue(const QString& why)
{
    return {FailureKind::Usage, why};
}

std::optional<QByteArray> restorableWholeNumber(const QString& typed)
{
    static const QRegularExpression whole(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    if (!whole.match(typed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Fails for digits beyond 64 bits; printing n again drops a plus sign and leading zeros, and
    // turns "-0" into "0".
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok || n < LowestRestorableValue || n > HighestRestorableValue) {
        return std::nullopt;
    }
    return QByteArray::number(n);
}

bool valueInRange(double value)
{
    return std::isfinite(value) && value >= LowestRestorableValue &&
           value <= HighestRestorableValue;
}

// A decimal as a restore of an earlier file converts it; nothing when the conversion gives
// no number the unit takes.
std::optional<QByteArray> convertibleDecimal(double value, const ValuePlace& place)
{
    if (!valueInRange(value)) {
        return std::nullopt;
    }
    const QByteArray text = conversion::doubleText(value == 0 ? 0.0 : value); // never "-0"
    const bool system = place.system;
    if (system && place.parameter == ConvertedMeterFlow) {
        const double flow = conversion::convertMeterFlow(text).toDouble();
        // The converted flow must be whole, but the text returned is the value before conversion:
        // 1.5 becomes 1500 in the trial and is kept as 1.5.
        return valueInRange(flow) && flow == std::trunc(flow) ? std::optional(text) : std::nullopt;
    }
    if ((system && place.parameter == ConvertedSystemGain) ||
        (!system && place.parameter == ConvertedRecipeGain)) {
        // The gain is turned into its inverse: 0 has none, and a tiny one none the unit takes.
        const auto c = system ? conversion::convertSystemCalibration(text, "0")
                              : conversion::convertRecipeCalibration(text, "0");
        // Only the gain of the result is checked, so the other input is a fixed "0" in the calls
        // above.
        return c && valueInRange(c->gain.toDouble()) ? std::optional(text) : std::nullopt;
    }
    // Parameters 117 and 19 end here, as the caller asks convertedOnRestore first; the range check
    // above is the only one on them, so fractions stay.
    return text; // an offset
}

bool convertedOnRestore(const ValuePlace& place)
{
    if (!place.earlierFormat) {
        return false;
    }
    if (place.system) {
        return place.parameter == ConvertedMeterFlow || place.parameter == ConvertedSystemOffset ||
               place.parameter == ConvertedSystemGain;
    }
    return place.parameter == ConvertedRecipeOffset || place.parameter == ConvertedRecipeGain;
}

} // namespace

Result<QByteArray> restorableValue(const QString& typed, const ValuePlace& place)
{
    // The same text can pass or fail by place: "0.5" for recipe parameter 20 goes on to the
    // decimal path in an earlier-format file and is refused in a current one.
    if (!convertedOnRestore(place)) {
        if (const auto whole = restorableWholeNumber(typed)) {
            return *whole;
        }
        return refusedRestoreValue(QStringLiteral("is no ") + wholeNumberRange());
    }
    const auto value = readDecimal(typed);
    if (!value) {
        return refusedRestoreValue(QStringLiteral("is no number"));
    }
    if (const auto converted = convertibleDecimal(*value, place)) {
        return *converted;
    }
    return refusedRestoreValue(QStringLiteral("does not convert to a ") + wholeNumberRange() +
                               QStringLiteral(" for the current unit"));
}

} // namespace zcv
