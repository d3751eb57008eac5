#pragma once

#include "Unit.h"
#include "UnitState.h"

#include <QByteArray>
#include <QString>

namespace zsim {

// The values of zcv-sim's switches that need more than a plain number, each read by a function
// of its own. Each returns false when the text is not of its switch's form.

// --delay-for "read:20": a reply delay for one kind of command (ident, read, write, mixlog).
bool parseKindDelay(const QString& text, CommandKind* kind, qint64* ms);

// --set "3:19=-1500": one value of the unit's settings; recipe 0 is the system.
struct StateValue
{
    int recipe = 0;
    int parameter = 0;
    QByteArray value;
};
bool parseStateValue(const QString& text, StateValue* value);
// Sets the value when its recipe exists in state (0: the system); false when it does not.
bool setStateValue(UnitState& state, const StateValue& value);

// --fail-at "R:3:19:busy", "W:0:104:silent" or "W:3:19:unstored".
bool parseCommandFault(const QString& text, CommandFault* fault);

// --cut-reply-at "3:2" and --stall "3:2000": a command line (1: the first heard) and a count.
bool parseLinePair(const QString& text, int* line, qint64* count);

// A whole number from min to max, for the switches that take a count or milliseconds.
bool parseWholeNumber(const QString& text, qint64 min, qint64 max, qint64* number);

// --noise: the text with its C escapes (\\, \r, \n, \xHH) turned into their bytes.
QByteArray unescaped(const QString& text);

} // namespace zsim
