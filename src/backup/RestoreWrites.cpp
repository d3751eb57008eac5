#include "RestoreWrites.h"

#include "Conversion.h"
#include "ParameterTables.h"

namespace zcv {
namespace {

// Field positions in a recipe line (field k holds the parameter at table position k - 1).
constexpr int TargetField = 4;  // "Moisture target", parameter 7
constexpr int OffsetField = 10; // "Moisture offset", parameter 19
constexpr int GainField = 11;   // "Moisture gain", parameter 20
constexpr int CalcField = 14;   // "Calc. %", parameter 25, copied to parameter 37

constexpr int MaxRecipeValues = 25;

// The field, or nothing when the line is too short to hold it or it is empty.
std::optional<QByteArray> valueOf(const QList<QByteArray>& fields, int k)
{
    if (k >= fields.size() || fields[k].isEmpty()) {
        return std::nullopt;
    }
    return fields[k];
}

} // namespace

RestoreMode restoreModeFor(bool newFormatFile, bool newUnit)
{
    if (newFormatFile == newUnit) {
        return RestoreMode::Plain;
    }
    return newUnit ? RestoreMode::Conversion : RestoreMode::Refusal;
}

std::optional<RecipeWrites> recipeWrites(QList<QByteArray> fields, bool convert)
{
    const ParameterTables& t = parameterTables();
    if (convert) {
        const auto converted = conversion::convertRecipeCalibration(
            valueOf(fields, GainField).value_or(QByteArray()),
            valueOf(fields, OffsetField).value_or(QByteArray()));
        if (!converted) {
            return std::nullopt;
        }
        fields[GainField] = converted->gain;
        fields[OffsetField] = converted->offset;
    }
    RecipeWrites writes;
    const int values = qMin<int>(int(fields.size()) - 1, MaxRecipeValues);
    for (int k = 1; k <= values; ++k) {
        writes.values.append({t.RecipeParamNumbers[k - 1], fields[k]});
    }
    // Written again after every recipe; an empty field is not.
    for (const auto& [parameter, field] :
         {std::pair{19, OffsetField}, {7, TargetField}, {37, CalcField}}) {
        if (const auto value = valueOf(fields, field)) {
            writes.followUps.append({parameter, *value});
        }
    }
    if (convert) {
        writes.followUps.append({36, "1"}); // "Calibration Type": the current form
    }
    return writes;
}

QList<ParameterWrite> SystemRestorePlan::next(QByteArray field, bool lineEnd)
{
    QList<ParameterWrite> writes;
    const int p = parameter_;
    // The end of the value line: every value is followed by TAB, so nothing is left there.
    bool send = !(field.isEmpty() && lineEnd);
    if (convert_) {
        switch (p) {
        case 102:
            field = conversion::convertMeterFlow(field);
            break;
        case 117:
            offset_ = field;
            break;
        case 118:
            gain_ = field;
            break;
        case 119:
            if (const auto c = conversion::convertSystemCalibration(gain_, offset_)) {
                writes.append({117, c->offset});
                writes.append({118, c->gain});
            }
            break;
        default:
            break;
        }
        send = send && p != 117 && p != 118 && p != 146;
    }
    if (send) {
        writes.append({p, field});
    }
    ++parameter_;
    if (convert_ && parameter_ == 146) {
        writes.append({146, "1"}); // "Calibration Type": the current form
    }
    return writes;
}

} // namespace zcv
