/*
 * Turns the text of command-line switches into numbers, delays, settings, faults and bytes. The
 * parsers split their text at fixed separators, test the parts before they store a result and
 * return false when one does not fit, so a refused text leaves the caller's targets as they were.
 * Their number checks all end in parseWholeNumber. Only setStateValue changes the unit's state.
 */
#include "FaultSwitches.h"

#include <QMap>
#include <QStringList>

namespace zsim {
namespace {

// A whole number of at least min; false for anything else.
bool atLeast(const QString& text, qint64 min, qint64* number)
{
    return parseWholeNumber(text, min, std::numeric_limits<qint64>::max(), number);
}

} // namespace

bool parseWholeNumber(const QString& text, qint64 min, qint64 max, qint64* number)
{
    bool ok = false;
    // Text that is no number, or too large for 64 bits, clears ok; min and max are both allowed
    // values.
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < min || n > max) {
        return false;
    }
    *number = n;
    return true;
}

bool parseKindDelay(const QString& text, CommandKind* kind, qint64* ms)
{
    static const QMap<QString, CommandKind> kinds{{"ident", CommandKind::Identify},
                                                  {"read", CommandKind::Read},
                                                  {"write", CommandKind::Write},
                                                  {"mixlog", CommandKind::MixLog}};
    const QStringList parts = text.split(QLatin1Char(':'));
    // The delay comes last because atLeast writes ms as soon as it succeeds; tested earlier, it
    // would change ms even for an unknown kind.
    if (parts.size() != 2 || !kinds.contains(parts[0]) || !atLeast(parts[1], 0, ms)) {
        return false;
    }
    *kind = kinds.value(parts[0]);
    return true;
}

bool parseStateValue(const QString& text, StateValue* value)
{
    // Only the first "=" divides, so the value may hold more of them: "3:19=-1500" gives recipe 3,
    // parameter 19 and the bytes "-1500".
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QStringList where = text.left(equals).split(QLatin1Char(':'));
    qint64 recipe = 0;
    qint64 parameter = 0;
    if (equals < 0 || where.size() != 2 || !parseWholeNumber(where[0], 0, 99, &recipe) ||
        !parseWholeNumber(where[1], 0, 999, &parameter)) {
        return false;
    }
    *value = {int(recipe), int(parameter), text.mid(equals + 1).toLatin1()};
    return true;
}

bool setStateValue(UnitState& state, const StateValue& value)
{
    // Recipes count from 1 here but from 0 in the list: recipe 3 is recipes[2], so a number equal
    // to the size is still the last recipe.
    if (value.recipe > state.recipes.size()) {
        return false;
    }
    if (value.recipe == 0) {
        state.system[value.parameter] = value.value;
    } else {
        state.recipes[value.recipe - 1][value.parameter] = value.value;
    }
    return true;
}

bool parseCommandFault(const QString& text, CommandFault* fault)
{
    static const QMap<QString, CommandFault::Kind> kinds{{"busy", CommandFault::Busy},
                                                         {"silent", CommandFault::Silent},
                                                         {"unstored", CommandFault::Unstored}};
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 recipe = 0;
    qint64 parameter = 0;
    if (parts.size() != 4 || (parts[0] != "R" && parts[0] != "W") ||
        !atLeast(parts[1], 0, &recipe) || !atLeast(parts[2], 0, &parameter) ||
        !kinds.contains(parts[3])) {
        return false;
    }
    const CommandFault::Kind kind = kinds.value(parts[3]);
    if (kind == CommandFault::Unstored && parts[0] != "W") {
        return false; // only a write can go unstored
    }
    *fault = {parts[0].at(0).toLatin1(), int(recipe), int(parameter), kind};
    return true;
}

bool parseLinePair(const QString& text, int* line, qint64* count)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    qint64 n = 0;
    // The upper limit keeps the later cast to int exact.
    if (parts.size() != 2 || !parseWholeNumber(parts[0], 1, std::numeric_limits<int>::max(), &n) ||
        !atLeast(parts[1], 0, count)) {
        return false;
    }
    *line = int(n);
    return true;
}

QByteArray unescaped(const QString& text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out.append(in[i]);
            continue;
        }
        const char c = in[++i];
        if (c == 'r') {
            out.append('\r');
        } else if (c == 'n') {
            out.append('\n');
        } else if (c == 'x' && i + 2 < in.size()) {
            // For \x41, i stands on the x: the next two characters make the byte 0x41, then this
            // step of 2 and the loop's own step move past them.
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace zsim
