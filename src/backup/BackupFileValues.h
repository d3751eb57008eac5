#pragma once

#include "RestoreWrites.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace zcv {

// A backup file as the restore reads it, for the compare: its format and its value part.
struct BackupFileValues
{
    bool newFormat = false;
    // System.ZC5: the fields in file order, each with whether a CR (rather than a TAB) ended it.
    QList<std::pair<QByteArray, bool>> systemFields;
    // Recipes.ZC5: the lines that carry a recipe number, in file order.
    QList<QList<QByteArray>> recipeLines;

    // The recipe numbers of recipeLines, each once.
    QList<int> recipes() const;
};

// Reads fileName (RecipeFileName or SystemFileName) in folder; job names the run in the failure
// texts. beforeEachByte runs before every byte read. Nothing, or why the file cannot be used.
std::optional<QString> readBackupFileValues(const QString& folder, const char* fileName,
                                            const QString& job, BackupFileValues& values,
                                            std::function<void()> beforeEachByte);

// The system values that a restore in mode (Plain or Conversion) leaves in the unit, by
// parameter number; nothing when the restore refuses the file's gain and offset.
std::optional<QMap<int, QByteArray>> restoredSystemValues(const BackupFileValues& file,
                                                          RestoreMode mode);

// The same for the recipes, by recipe and parameter number; *failedRecipe names the recipe whose
// gain or offset the restore refuses.
std::optional<QMap<int, QMap<int, QByteArray>>>
restoredRecipeValues(const BackupFileValues& file, RestoreMode mode, QByteArray* failedRecipe);

} // namespace zcv
