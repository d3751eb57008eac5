#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace zcv {

// What a restore writes for the values of a backup file: the restore sends it, the compare
// expects it in the unit.

// How a restore treats a file, fixed before its first value is sent.
enum class RestoreMode {
    Plain,      // the values as they stand
    Conversion, // an earlier-format file into a current-generation unit
    Refusal,    // a current-format file into an earlier unit: nothing is written
};

RestoreMode restoreModeFor(bool newFormatFile, bool newUnit);

struct ParameterWrite
{
    int parameter = 0;
    QByteArray value;

    bool operator==(const ParameterWrite&) const = default;
};

// The writes of one line of Recipes.ZC5 (field 0 the recipe number, field k the value of the
// parameter at table position k - 1).
struct RecipeWrites
{
    QList<ParameterWrite> values;    // one per value of the line, at most 25; a failure ends them
    QList<ParameterWrite> followUps; // sent after the values whatever happened to them
};

// Nothing when the line's moisture gain or offset cannot be converted.
std::optional<RecipeWrites> recipeWrites(QList<QByteArray> fields, bool convert);

// The writes of System.ZC5, field by field in file order (parameters 101, 102, ...).
class SystemRestorePlan
{
public:
    explicit SystemRestorePlan(bool convert) : convert_(convert) {}

    // The writes that the next field brings; lineEnd when a CR ended it rather than a TAB. A
    // converted gain and offset are written once "Dry weight" is reached.
    QList<ParameterWrite> next(QByteArray field, bool lineEnd);

private:
    bool convert_;
    int parameter_ = 101;
    QByteArray offset_;
    QByteArray gain_;
};

} // namespace zcv
