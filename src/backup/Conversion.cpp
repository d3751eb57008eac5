/*
 * Converts calibration and flow values between text forms by way of numbers. Where a step rounds,
 * and whether it works in float or double, affects the final digits, so the order of the steps
 * matters.
 */
#include "Conversion.h"

#include "NumberText.h"

#include <QRegularExpression>
#include <QString>

namespace zcv::conversion {
namespace {

std::optional<float> readSingle(const QByteArray& text)
{
    const auto value = readDecimal(QString::fromLatin1(text));
    return value ? std::optional<float>(float(*value)) : std::nullopt;
}

} // namespace

double leadingNumber(const QByteArray& text)
{
    // Text after the number is ignored and exponents are not read: "12.5 x" gives 12.5, "1e3"
    // gives 1.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+))"));
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

QByteArray singleText(float value)
{
    return QByteArray::number(double(value), 'g', 7);
}

QByteArray doubleText(double value)
{
    return QByteArray::number(value, 'g', 15);
}

QByteArray roundedText(double value)
{
    const double rounded = roundHalfEven(value);
    // Negative zero equals 0 here, so -0.4 becomes "0".
    return QByteArray::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

std::optional<Calibration> convertRecipeCalibration(const QByteArray& gain,
                                                    const QByteArray& offset)
{
    const auto gainValue = readSingle(gain);
    const auto offsetValue = readSingle(offset);
    // A zero gain has no inverse, so it is turned away before the division.
    if (!gainValue || !offsetValue || *gainValue == 0) {
        return std::nullopt;
    }
    const float g = *gainValue / 10.0f;
    const float inverse = 1.0f / g * 10000.0f;
    Calibration c;
    c.gain = roundedText(singleText(inverse).toDouble());
    const float o = *offsetValue / 10.0f;
    const double G = c.gain.toDouble();
    // Uses the gain already rounded: gain 300 and offset 50 give 333, then -(333 * 35 - 333 * 30)
    // = -1665.
    c.offset = roundedText(doubleText(-(G * (30.0 + double(o)) - G * 30.0)).toDouble());
    return c;
}

std::optional<Calibration> convertSystemCalibration(const QByteArray& gain,
                                                    const QByteArray& offset)
{
    const auto gainValue = readSingle(gain);
    const auto offsetValue = readSingle(offset);
    if (!gainValue || !offsetValue || *gainValue == 0) {
        return std::nullopt;
    }
    float g = *gainValue / 10.0f;
    g = 1.0f / g * 10000.0f;
    float o = *offsetValue / 10.0f;
    // Uses the unrounded gain, unlike the recipe conversion: 300 and 50 give 333.3333 and -1667.
    o = -((30.0f + o) * g - 30.0f * g);
    return Calibration{singleText(g), roundedText(double(o))};
}

QByteArray convertMeterFlow(const QByteArray& flow)
{
    // Text without a leading number becomes "0"; "1.5" becomes "1500".
    return doubleText(leadingNumber(flow) * 1000.0);
}

} // namespace zcv::conversion
