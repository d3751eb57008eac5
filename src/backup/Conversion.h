#pragma once

#include <QByteArray>

#include <optional>

namespace zcv::conversion {

// Values of an earlier-generation backup, converted to the current calibration form.

// The number at the start of a text, as a lenient numeric read gives it (0 for none).
double leadingNumber(const QByteArray& text);

// A number as single-precision text: at most 7 significant digits.
QByteArray singleText(float value);
// A number as double-precision text: at most 15 significant digits.
QByteArray doubleText(double value);
// A whole number as text, halves rounded to the even neighbour ("-2000", never "-0").
QByteArray roundedText(double value);

struct Calibration
{
    QByteArray gain;
    QByteArray offset;
};

// A recipe's "Moisture gain" and "Moisture offset" (gain 250 and offset 50 become 400 and
// -2000). Nothing when either field is no number or the gain is zero.
std::optional<Calibration> convertRecipeCalibration(const QByteArray& gain,
                                                    const QByteArray& offset);

// The system's offset and gain (parameters 117 and 118): the offset rounded, the gain not.
std::optional<Calibration> convertSystemCalibration(const QByteArray& gain,
                                                    const QByteArray& offset);

// "Meter flow" in the current unit: the earlier value times 1000.
QByteArray convertMeterFlow(const QByteArray& flow);

} // namespace zcv::conversion
