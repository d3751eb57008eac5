#pragma once

#include "ValueFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>

namespace zcv {

// A recipe backup file (Recipes.ZC5) as the recipe report reads it.
struct RecipeBackup
{
    static constexpr int SlotCount = 26;
    using Group = std::array<FieldValue, SlotCount>;

    QByteArray header;      // the first line without its line end; empty when there is none
    bool NewFormat = false; // the header begins with "Zelto-": 25 parameters per recipe
    std::array<QByteArray, SlotCount> labels; // label slot n at index n - 1
    // One value group per recipe, in file order; field f at index f - 1. Field 1 is the recipe
    // number. Every group of the file is kept, beyond the 99 recipes a unit has as well.
    QList<Group> recipes;

    int groupSize() const { return NewFormat ? 26 : 25; }
};

// Reads a recipe backup file: the header line when the file begins with "Z", the label line up
// to the "@", and the values after the "@" line in groups of groupSize() fields, without regard
// to line ends. Nothing when the file has no "@".
std::optional<RecipeBackup> readRecipeBackup(QByteArrayView file);

// The report: the header line, then one row per parameter with a TAB-separated cell for each
// recipe; every line ends in CR LF.
QByteArray writeRecipeReport(const RecipeBackup& backup, bool decimalComma);

// Both steps: the report of a recipe backup file, nothing when the file has no "@".
std::optional<QByteArray> recipeReport(QByteArrayView file, bool decimalComma);

} // namespace zcv
