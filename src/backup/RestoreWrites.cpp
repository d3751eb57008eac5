#include "RestoreWrites.h"

#include "Conversion.h"

namespace zcv {
namespace {

// The recipe parameters a restore writes apart from the line's values, and the fields of a
// recipe line that hold them (field k holds the parameter at table position k - 1).
constexpr int RecipeTargetParameter = 7; // "Moisture target"
constexpr int RecipeTargetField = 4;
constexpr int RecipeOffsetParameter = 19; // "Moisture offset"
constexpr int RecipeOffsetField = 10;
constexpr int RecipeGainField = 11;         // "Moisture gain", parameter 20
constexpr int RecipeCalcField = 14;         // "Calc. %", parameter 25 ...
constexpr int RecipeCalcCopyParameter = 37; // ... written again into parameter 37
constexpr int RecipeCalibrationTypeParameter = 36;

// The system parameters a conversion changes.
constexpr int MeterFlowParameter = 102;
constexpr int SystemOffsetParameter = 117;
constexpr int SystemGainParameter = 118;
constexpr int DryWeightParameter = 119; // the converted gain and offset are written here
constexpr int SystemCalibrationTypeParameter = 146;

// The calibration type of the current form, set by every conversion.
const QByteArray CurrentCalibrationType = "1";

constexpr int systemField(int parameter)
{
    return parameter - ParameterTables::FirstSystemParameter;
}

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
            valueOf(fields, RecipeGainField).value_or(QByteArray()),
            valueOf(fields, RecipeOffsetField).value_or(QByteArray()));
        if (!converted) {
            return std::nullopt;
        }
        fields[RecipeGainField] = converted->gain;
        fields[RecipeOffsetField] = converted->offset;
    }
    RecipeWrites writes;
    const int values = qMin<int>(int(fields.size()) - 1, MaxRecipeValues);
    for (int k = 1; k <= values; ++k) {
        writes.values.append({t.RecipeParamNumbers[k - 1], fields[k]});
    }
    // Written again after every recipe; an empty field is not.
    for (const auto& [parameter, field] : {std::pair{RecipeOffsetParameter, RecipeOffsetField},
                                           {RecipeTargetParameter, RecipeTargetField},
                                           {RecipeCalcCopyParameter, RecipeCalcField}}) {
        if (const auto value = valueOf(fields, field)) {
            writes.followUps.append({parameter, *value});
        }
    }
    if (convert) {
        writes.followUps.append({RecipeCalibrationTypeParameter, CurrentCalibrationType});
    }
    return writes;
}

bool systemCalibrationRefused(const QList<SystemField>& fields)
{
    return fields.size() > systemField(DryWeightParameter) &&
           !conversion::convertSystemCalibration(fields[systemField(SystemGainParameter)].value,
                                                 fields[systemField(SystemOffsetParameter)].value);
}

QList<ParameterWrite> SystemFieldWrites::next(const SystemField& field)
{
    QList<ParameterWrite> writes;
    const int p = parameter_;
    QByteArray value = field.value;
    // The end of the value line: every value is followed by TAB, so nothing is left there.
    bool send = !(value.isEmpty() && field.lineEnd);
    if (convert_) {
        switch (p) {
        case MeterFlowParameter:
            value = conversion::convertMeterFlow(value);
            break;
        case SystemOffsetParameter:
            offset_ = value;
            break;
        case SystemGainParameter:
            gain_ = value;
            break;
        case DryWeightParameter:
            if (const auto c = conversion::convertSystemCalibration(gain_, offset_)) {
                writes.append({SystemOffsetParameter, c->offset});
                writes.append({SystemGainParameter, c->gain});
            }
            break;
        default:
            break;
        }
        send = send && p != SystemOffsetParameter && p != SystemGainParameter &&
               p != SystemCalibrationTypeParameter;
    }
    if (send) {
        writes.append({p, value});
    }
    ++parameter_;
    if (convert_ && parameter_ == SystemCalibrationTypeParameter) {
        writes.append({SystemCalibrationTypeParameter, CurrentCalibrationType});
    }
    return writes;
}

} // namespace zcv
