#pragma once

#include "UnitReads.h"

#include <QDateTime>
#include <QLocale>

namespace zcv {

// The reads a backup will likely make, told by an earlier Recipes.ZC5 in its folder. A backup
// that reads up to the unit's last recipe ("All") may end anywhere below its limit, so its
// plan is an upper bound; a unit that the earlier file names most likely holds the recipes it
// held then, up to that file's highest recipe number. The rule gives nothing when the folder
// has no such file or the file names another unit. The file is read now, before the backup
// replaces it; when and locale make the unit's header line, as the backup writes it, so that
// both identifications are read back the same way.
JobSteps::LikelyTotal likelyBackupReads(const QString& folder, bool recipesOnly,
                                        const RecipeChoice& chosen, qint16 recipeLimit,
                                        const QDateTime& when, const QLocale& locale);

} // namespace zcv
