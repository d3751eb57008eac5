/*
 * Builds the name and number tables of the unit's parameters from two constant lists. The first
 * call of parameterTables() has InitParameterTables() copy both lists into one object, and later
 * calls return that same object.
 */
#include "ParameterTables.h"

namespace zcv {
namespace {

// Carries the number beside the name because recipe numbers have gaps, such as the jump from 8 to
// 13, and cannot be derived from the position.
struct RecipeEntry
{
    qint16 number;
    const char* name;
};

// The last entry of each table, "Calibration Type", exists on current-generation units only.
constexpr RecipeEntry RecipeTable[] = {
    {4, "First Mix Time"},    {5, "Cement timeout"},   {6, "Pre-wet water"},
    {7, "Moisture target"},   {8, "Preset final"},     {13, "Final mix time"},
    {14, "Plus tolerance"},   {15, "Minus tolerance"}, {17, "Recipe gain"},
    {19, "Moisture offset"},  {20, "Moisture gain"},   {23, "Control method"},
    {24, "Dry weight"},       {25, "Calc. %"},         {26, "Calibration water"},
    {27, "Water limit"},      {28, "Water trim"},      {29, "Batch counter"},
    {30, "Pre-wet delay"},    {31, "Pre-wet target"},  {32, "Pre-wet mode"},
    {33, "Cement weight"},    {34, "Temperature"},     {35, "Temperature coeff."},
    {36, "Calibration Type"},
};

// The order matters: index plus 101 is the parameter number, so "Password" at index 3 is 104,
// which PasswordParameter must match, and the last name, at index 45, is 146. A name inserted in
// the middle would renumber those after it.
constexpr const char* SystemTable[] = {
    "Water mode",
    "Meter flow",
    "Meter timeout",
    "Password",
    "Language",
    "Busy mode",
    "Pre-wet water",
    "First mix time",
    "Cement timeout",
    "Moisture target",
    "Preset final",
    "Final mix time",
    "Control method",
    "Plus tolerance",
    "Recipe gain",
    "Minus tolerance",
    "Moisture offset",
    "Moisture gain",
    "Dry weight",
    "Calc. %",
    "Calibration water",
    "Water limit",
    "Water trim",
    "Batch counter",
    "Gain",
    "Upper control threshold",
    "Lower control threshold",
    "Valve On/Off time",
    "Fine valve tolerance",
    "In-flight",
    "Averaging time",
    "Samples",
    "Pre-wet delay",
    "Pre-wet target",
    "Pre-wet mode",
    "Max. recipes",
    "Access mode",
    "Mix extension",
    "Cycle loops",
    "Cement weight",
    "Address",
    "Temperature",
    "Temperature coeff.",
    "Valve - Pre-wet",
    "Valve - Final-wet",
    "Calibration Type",
};

} // namespace

// Copies without a bounds check, so RecipeTable must stay within 31 entries and SystemTable within
// 51; slots past the counts keep 0 and empty names.
ParameterTables InitParameterTables()
{
    ParameterTables tables;
    qint16 i = 0;
    for (const RecipeEntry& e : RecipeTable) {
        tables.RecipeParamNumbers[i] = e.number;
        tables.RecipeParamNames[i] = QString::fromLatin1(e.name);
        ++i;
    }
    // Here i equals the number of entries copied, 25, before it restarts as the system index.
    tables.RecipeParamCount = i;
    i = 0;
    for (const char* name : SystemTable) {
        tables.SystemParamNames[i++] = QString::fromLatin1(name);
    }
    tables.SystemParamCount = i;
    return tables;
}

const ParameterTables& parameterTables()
{
    // Filled on first use, once, whichever thread comes first; the others wait for it.
    static const ParameterTables tables = InitParameterTables();
    return tables;
}

} // namespace zcv
