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

Failure unreadableSide(const QString& text)
{
    return {FailureKind::BadFile, text};
}

// Reads fileName in dir; a failure when it cannot be read or a restore would stop inside it.
Result<BackupFileValues> readSide(const QString& dir, const char* fileName)
{
    BackupFileValues file = readBackupFileValues(dir, fileName, [] {});
    const QString path = shownPath(backupFilePath(dir, fileName));
    if (!file.found) {
        return unreadableSide(QStringLiteral("Cannot read %1").arg(path));
    }
    if (const auto damage = damageOf(file)) {
        return unreadableSide(QStringLiteral("Cannot read %1: %2").arg(path, damage->why));
    }
    return file;
}

Result<Side> readFolder(const QString& dir, bool recipesOnly)
{
    const QFileInfo info(dir);
    if (!info.isDir() || !info.isReadable() || !QDir(dir).isReadable()) {
        return unreadableSide(QStringLiteral("Cannot read folder %1").arg(shownPath(dir)));
    }
    Side side;
    if (!recipesOnly) {
        Result<BackupFileValues> system = readSide(dir, SystemFileName);
        if (!system) {
            return system.failure();
        }
        side.system = std::move(system).value();
    }
    Result<BackupFileValues> recipes = readSide(dir, RecipeFileName);
    if (!recipes) {
        return recipes.failure();
    }
    side.recipes = std::move(recipes).value();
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

Result<Comparison> compareBackupFolders(const QString& dirA, const QString& dirB, bool recipesOnly)
{
    const Result<Side> a = readFolder(dirA, recipesOnly);
    if (!a) {
        return a.failure();
    }
    const Result<Side> b = readFolder(dirB, recipesOnly);
    if (!b) {
        return b.failure();
    }
    return compareValues(restoredValues(*a, *b), restoredValues(*b, *a), !recipesOnly);
}

QStringList backupDiffLines(const Comparison& comparison)
{
    return differenceLines(comparison, {QStringLiteral("A"), QStringLiteral("B")});
}

} // namespace zcv
