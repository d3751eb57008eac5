#include "LikelyBackupReads.h"

#include "BackupFileValues.h"
#include "BackupFiles.h"
#include "BackupHistory.h"
#include "ParameterTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zcv {
namespace {

// Far above a sound Recipes.ZC5 (99 lines of 26 values): what is larger is no earlier backup.
constexpr qint64 MaxEarlierFileSize = 1024 * 1024;

} // namespace

JobSteps::LikelyTotal likelyBackupReads(const QString& folder, bool recipesOnly,
                                        const RecipeChoice& chosen, qint16 recipeLimit,
                                        const QDateTime& when, const QLocale& locale)
{
    const QString path = QDir(folder).filePath(QLatin1String(RecipeFileName));
    // Only a plain file: a device or a pipe in its place would never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxEarlierFileSize) {
        return {};
    }
    const QString unit = unitOfHeaderLine(firstLineOfFile(path).trimmed());
    if (unit.isEmpty()) {
        return {};
    }
    const BackupFileValues earlier = readBackupFileValues(folder, RecipeFileName, [] {});
    const QList<int> recipes = earlier.recipes();
    if (!earlier.marked || recipes.isEmpty()) {
        return {};
    }
    const int highest = *std::max_element(recipes.begin(), recipes.end());

    const ParameterTables& t = parameterTables();
    qint64 reads = recipesOnly ? 0 : t.SystemParamCount;
    bool readsPastHighest = false;
    for (int r = 1; r <= recipeLimit; ++r) {
        if (!chosen(r)) {
            continue;
        }
        if (r > highest) {
            readsPastHighest = true;
            break;
        }
        reads += t.RecipeParamCount;
    }
    // The first read past the unit's last recipe is answered "?11" and ends the run.
    reads += readsPastHighest ? 1 : 0;

    return [unit, reads, when, locale](const QByteArray& ident) -> std::optional<qint64> {
        const QByteArray header = backupfile::headerLine(ident, when, locale).trimmed();
        if (unitOfHeaderLine(header) != unit) {
            return std::nullopt;
        }
        return reads;
    };
}

} // namespace zcv
