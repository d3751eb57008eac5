#include "BackupDiff.h"

#include "BackupFileValues.h"
#include "BackupFiles.h"
#include "RestorePlan.h"

#include <QDir>
#include <QFileInfo>

namespace zcv {
namespace {

// One backup folder's files, read as a restore reads them.
struct Side
{
    std::optional<BackupFileValues> system; // not read when only the recipes are compared
    BackupFileValues recipes;
};

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Reads fileName in dir; an error when it cannot be read or a restore would stop inside it.
std::optional<BackupFileValues> readSide(const QString& dir, const char* fileName, QString* error)
{
    BackupFileValues file = readBackupFileValues(dir, fileName, [] {});
    const QString path = shownPath(backupFilePath(dir, fileName));
    if (!file.found) {
        *error = QStringLiteral("Cannot read %1").arg(path);
        return std::nullopt;
    }
    if (const auto damage = damageOf(file)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, damage->why);
        return std::nullopt;
    }
    return file;
}

std::optional<Side> readFolder(const QString& dir, bool recipesOnly, QString* error)
{
    const QFileInfo info(dir);
    if (!info.isDir() || !info.isReadable() || !QDir(dir).isReadable()) {
        *error = QStringLiteral("Cannot read folder %1").arg(shownPath(dir));
        return std::nullopt;
    }
    Side side;
    if (!recipesOnly) {
        side.system = readSide(dir, SystemFileName, error);
        if (!side.system) {
            return std::nullopt;
        }
    }
    const auto recipes = readSide(dir, RecipeFileName, error);
    if (!recipes) {
        return std::nullopt;
    }
    side.recipes = *recipes;
    return side;
}

// The values a restore of file writes: converted when it is of the earlier generation and the
// other side's file of the same name is current, else as they stand.
void addRestored(QMap<int, QMap<int, QByteArray>>& values, const BackupFileValues& file,
                 const BackupFileValues& other)
{
    const RestoreMode mode =
        !file.newFormat && other.newFormat ? RestoreMode::Conversion : RestoreMode::Plain;
    const auto restored = RestorePlan(file, mode).restoredValues();
    for (auto it = restored.cbegin(); it != restored.cend(); ++it) {
        values.insert(it.key(), it.value());
    }
}

QMap<int, QMap<int, QByteArray>> restoredValues(const Side& side, const Side& other)
{
    QMap<int, QMap<int, QByteArray>> values;
    if (side.system && other.system) {
        addRestored(values, *side.system, *other.system);
    }
    addRestored(values, side.recipes, other.recipes);
    return values;
}

} // namespace

BackupDiff compareBackupFolders(const QString& dirA, const QString& dirB, bool recipesOnly)
{
    BackupDiff diff;
    const auto a = readFolder(dirA, recipesOnly, &diff.error);
    if (!a) {
        return diff;
    }
    const auto b = readFolder(dirB, recipesOnly, &diff.error);
    if (!b) {
        return diff;
    }
    diff.comparison = compareValues(restoredValues(*a, *b), restoredValues(*b, *a), !recipesOnly);
    return diff;
}

QStringList backupDiffLines(const Comparison& comparison)
{
    return differenceLines(comparison, {QStringLiteral("A"), QStringLiteral("B")});
}

} // namespace zcv
