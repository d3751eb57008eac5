#pragma once

#include <QString>

namespace zcv {

// value ÷ divisor written exactly in decimal, divisor a power of ten (1, 10, ... 1000000): a
// minus sign for a negative quotient, the whole part without leading zeros (a single 0 below 1)
// and, only for a quotient that is not whole, the decimal separator and the fraction digits
// without trailing zeros. Always plain digits, never an exponent: 5 ÷ 1000000 is 0.000005.
// The separator is a comma when decimalComma is set, else a full stop.
QString ScaledText(qint32 value, qint32 divisor, bool decimalComma);

} // namespace zcv
