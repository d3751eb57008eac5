/*
 * Builds the list of backups found in a folder and words the question asked before one is
 * restored. An entry's file names alone decide its restore scope; the files themselves are not
 * opened here.
 */
#include "BackupListing.h"

#include "BackupFiles.h"

#include <QDir>
#include <QFileInfo>

namespace zcv {
namespace {

constexpr char ListingTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

} // namespace

QString ListedBackup::kindText() const
{
    return current ? QStringLiteral("current") : historyKindText(entry.kind);
}

QList<ListedBackup> listBackups(const QString& folder)
{
    QList<ListedBackup> listed;
    HistoryEntry files = describeBackupFiles(folder);
    if (!files.files.isEmpty()) {
        files.path = QDir::cleanPath(folder);
        for (const QString& name : files.files) {
            // The current entry ends up with the latest modification time among its files, unless
            // it already carried a later one: files written at 10:00 and 10:05 give 10:05.
            const QDateTime written = QFileInfo(QDir(folder).filePath(name)).lastModified();
            files.time = qMax(files.time, written);
        }
        listed.append({files, true});
    }
    for (const HistoryEntry& entry : readHistory(folder)) {
        listed.append({entry, false});
    }
    return listed;
}

BackupRestoreScope restoreScopeOf(const HistoryEntry& entry)
{
    // The recipe file is tested first, so an entry holding just the system file is NotRestorable.
    if (!entry.files.contains(QLatin1String(RecipeFileName))) {
        return BackupRestoreScope::NotRestorable;
    }
    return entry.files.contains(QLatin1String(SystemFileName)) ? BackupRestoreScope::Full
                                                               : BackupRestoreScope::RecipesOnly;
}

QString restoreBackupQuestion(const ListedBackup& backup)
{
    // Expects a restorable backup: every scope other than Full, NotRestorable included, is worded
    // as recipes.
    const QString what = restoreScopeOf(backup.entry) == BackupRestoreScope::Full
                             ? QStringLiteral("System and recipe parameters")
                             : QStringLiteral("Recipe parameters");
    return QStringLiteral("%1 of the %2 backup of %3 will be written into the unit.\r"
                          "Press OK to restore or\rCancel to leave the unit as it is")
        .arg(what, backup.kindText(), backup.entry.time.toString(QLatin1String(ListingTimeFormat)));
}

} // namespace zcv
