#pragma once

#include <QString>

#include <optional>

namespace zcv {

// A text typed as a decimal number ("12", " 7.5 ", "-3"), with a full stop as the decimal
// separator and blanks around it allowed; nothing for any other text.
std::optional<double> readDecimal(const QString& text);

// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double roundHalfEven(double value);

// The text read as a decimal number and rounded, halves to even; nothing when it is no number.
std::optional<double> readRoundedNumber(const QString& text);

} // namespace zcv
