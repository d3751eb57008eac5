#pragma once

#include "ParameterTables.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace zcv {

// The writes of one line of Recipes.ZC5 and of one field of System.ZC5: the rules a restore
// plans by, an earlier-format file converted on the way.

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

// The values of a recipe line that a restore reads: field 0 is the recipe number, field k the
// value of the parameter at table position k - 1; further fields are not written.
inline constexpr int MaxRecipeValues = 25;

// The writes of one line of Recipes.ZC5.
struct RecipeWrites
{
    QList<ParameterWrite> values;    // one per value of the line, at most 25; a failure ends them
    QList<ParameterWrite> followUps; // sent after the values whatever happened to them
};

// Nothing when the line's moisture gain or offset cannot be converted.
std::optional<RecipeWrites> recipeWrites(QList<QByteArray> fields, bool convert);

// One field of System.ZC5's value part.
struct SystemField
{
    QByteArray value;
    bool lineEnd = false; // a CR ended it rather than a TAB

    bool operator==(const SystemField&) const = default;
};

// Whether a conversion reaches "Dry weight" in these fields (file order) with a gain or offset
// that is no number: it would write them converted there, so it refuses the file before any
// value of it is written.
bool systemCalibrationRefused(const QList<SystemField>& fields);

// The writes of System.ZC5, field by field in file order (parameters 101, 102, ...).
class SystemFieldWrites
{
public:
    explicit SystemFieldWrites(bool convert) : convert_(convert) {}

    // The writes that the next field brings. A converted gain and offset are written once "Dry
    // weight" is reached.
    QList<ParameterWrite> next(const SystemField& field);

private:
    bool convert_;
    int parameter_ = ParameterTables::FirstSystemParameter;
    QByteArray offset_;
    QByteArray gain_;
};

} // namespace zcv
