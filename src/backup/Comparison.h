#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zcv {

// One line of a compare between a unit and a backup: a parameter's value on both sides, or a
// recipe that only one side holds.
struct ComparedValue
{
    enum Kind { Value, OnlyInFile, OnlyInUnit };

    Kind kind = Value;
    int recipe = 0;                 // 0 for a system parameter
    QString parameter;              // the name in the parameter table (Value only)
    std::optional<QByteArray> file; // as a restore writes it; nothing when the file has none
    std::optional<QByteArray> unit; // as the unit answered; nothing when it has none
    bool differs = false;
    bool secret = false; // the password: its values are never shown

    bool operator==(const ComparedValue&) const = default;
};

struct Comparison
{
    QList<ComparedValue> values;

    int differences() const;
};

// What each side holds: the values a restore of the files leaves in the unit, by parameter
// number, and the values read from the unit in table order.
struct ComparedSides
{
    std::optional<QMap<int, QByteArray>> fileSystem; // nothing when the system is not compared
    QList<QByteArray> unitSystem;
    QMap<int, QMap<int, QByteArray>> fileRecipes;
    QMap<int, QList<QByteArray>> unitRecipes;
};

// Field by field, the system parameters first, then the recipes in ascending order.
Comparison compareSides(const ComparedSides& sides);

// The same with both sides by recipe (0: the system parameters, compared only when system),
// by parameter number.
Comparison compareValues(const QMap<int, QMap<int, QByteArray>>& file,
                         const QMap<int, QMap<int, QByteArray>>& unit, bool system);

// Values as the unit stores them: two numbers are equal by value ("20" and "20.0"), any other
// text only as the same text.
bool sameValue(const QByteArray& a, const QByteArray& b);

// How the lines name the two sides.
struct SideNames
{
    QString file = QStringLiteral("file");
    QString unit = QStringLiteral("unit");
};

// One line per difference:
//   "Recipe 3  Moisture gain  file: 400  unit: 401", "System  Password  differs",
//   "Recipe 7  only in file"
QStringList differenceLines(const Comparison& comparison, const SideNames& sides = {});
// "No differences", "1 difference" or "N differences".
QString differenceSummary(int differences);

// How a value shows in the compare's table: "(none)" for a missing one, "(hidden)" for the
// password.
QByteArray shownValue(const ComparedValue& value, const std::optional<QByteArray>& side);

} // namespace zcv
