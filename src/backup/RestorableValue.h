#pragma once

#include "link/Result.h"

#include <QByteArray>
#include <QString>

namespace zcv {

// Where a value of a backup file stands: the parameter it is written to, and whether the file
// is of the earlier format, whose restore converts some of its values on the way.
struct ValuePlace
{
    bool system = false; // a system parameter (101 to 146), else a recipe parameter
    int parameter = 0;
    bool earlierFormat = false;
};

// The text a file holds for a typed value, when a restore of the file takes it: a whole number
// in the signed 32-bit range, written without blanks, sign or leading zeros unless needed
// (" +062" holds "62"). In an earlier-format file the values that the restore converts take a
// decimal too ("Meter flow" 1.5, sent as 1500), as long as the converted value is a number the
// unit takes. Anything else is refused, of kind Usage, with the reason as said of the value
// ("is no number"), so that a caller may name the value or keep it to itself.
Result<QByteArray> restorableValue(const QString& typed, const ValuePlace& place);

} // namespace zcv
