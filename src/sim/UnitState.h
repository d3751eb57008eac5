#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace zsim {

// Identification lines of the two controller generations.
inline constexpr char CurrentIdent[] = "Zelto-Control V 5.10";
inline constexpr char EarlierIdent[] = "ZC05 V4.21";

// The settings a unit keeps: its identification, its recipes and its system parameters.
// Values are kept as the text the unit sends when asked for them.
struct UnitState
{
    static constexpr int RecipeSlots = 99;

    bool currentGeneration = true;
    QByteArray ident;
    // Recipes 1 to recipes.size() exist; each maps parameter number to value.
    QList<QMap<int, QByteArray>> recipes;
    QMap<int, QByteArray> system;

    // A unit of the given generation with the first recipeCount recipes filled with plausible
    // values.
    static UnitState makeDefault(bool currentGeneration, int recipeCount);

    // The parameter numbers a recipe has, in the order the unit lists them.
    QList<int> recipeParameters() const;
    // The last system parameter number (146, or 145 on the earlier generation).
    int lastSystemParameter() const { return currentGeneration ? 146 : 145; }

    // JSON, readable and editable by hand.
    QByteArray toJson() const;
    static bool fromJson(const QByteArray& json, UnitState& state, QString* error);
};

} // namespace zsim
