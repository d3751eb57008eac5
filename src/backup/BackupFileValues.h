#pragma once

#include "RestoreWrites.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zcv {

// A backup file read once, as the restore reads it: its format, and its value part up to where
// a restore would have to stop. The restore plans its writes from it, the compare the values it
// expects in the unit.
struct BackupFileValues
{
    // No real file comes near these: a sound Recipes.ZC5 has at most 99 lines, a System.ZC5 one
    // line of 46 values. They keep what a damaged file can make the restore hold.
    static constexpr qsizetype MaxRecipeLines = 999;
    static constexpr qsizetype MaxSystemFields = 999;

    const char* fileName = nullptr; // RecipeFileName or SystemFileName
    bool found = false;             // the file exists and could be opened
    bool marked = false;            // it has the "@" that ends its header part
    bool newFormat = false;         // the text before the "@" begins with "Zelto-Control V"

    // System.ZC5: the fields in file order.
    QList<SystemField> systemFields;
    // Recipes.ZC5: the lines that carry a recipe number, in file order, each with at most its
    // first 1 + MaxRecipeValues fields. Reading stops after a line whose number is no recipe.
    QList<QList<QByteArray>> recipeLines;
    // The end of the file came inside the last of recipeLines, before its CR.
    bool lastLineUnended = false;

    // Why the reading stopped before the end of the file ("System.ZC5 has a value longer than
    // 256 characters"): a restore writes what stands before it, then ends there.
    std::optional<QString> stoppedBecause;

    // The recipe numbers of recipeLines, each once.
    QList<int> recipes() const;
    // The steps a restore of the file counts: its fields for System.ZC5, the values of its
    // lines for Recipes.ZC5.
    qint64 restoreSteps() const;
};

// The text of a run whose backup file is missing or cannot be opened.
QString backupFileNotFound();

// The recipe number of field 0 of a recipe line: 1 to MaxRecipeNumber, since 0 would address
// the system parameters.
inline constexpr int MaxRecipeNumber = 99;
std::optional<int> recipeNumberOf(const QByteArray& field);

// Reads fileName (RecipeFileName or SystemFileName) in folder in one pass; beforeEachByte runs
// before every byte read. A file that is not found gives values with found false.
BackupFileValues readBackupFileValues(const QString& folder, const char* fileName,
                                      std::function<void()> beforeEachByte);

} // namespace zcv
