/*
 * Builds the table of a backup folder's current backup and its history entries. It refuses folders
 * that cannot be read, then tries to put the folder in order under its lock, and only then reads
 * the rows, so that they show the result. A failure to put it in order is kept in the listing
 * beside the rows and does not stop them.
 */
#include "HistoryListing.h"

#include "BackupFolderLock.h"
#include "BackupHistory.h"
#include "BackupJournal.h"

#include <QDir>
#include <QFileInfo>

namespace zcv {
namespace {

QString cell(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

Failure unreadableFolder(const QString& path)
{
    return {FailureKind::BadFile,
            QStringLiteral("cannot read the folder %1").arg(QDir::toNativeSeparators(path))};
}

Result<void> settle(const QString& folder)
{
    BackupFolderLock lock(folder);
    switch (lock.tryLock()) {
    case BackupFolderLock::Attempt::Held:
        return {}; // its writer puts it in order; what is there now is shown
    // Without a lock the folder must not be changed, so this is a failure only if there is
    // something to put in order.
    case BackupFolderLock::Attempt::Unavailable:
        if (folderNeedsSettling(folder)) {
            return Failure{FailureKind::DiskWrite,
                           QStringLiteral("cannot put the folder in order: it cannot be locked")};
        }
        return {};
    case BackupFolderLock::Attempt::Locked:
        break;
    }
    return settleLockedFolder(folder);
}

} // namespace

Result<HistoryListing> listBackupHistory(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable()) {
        return unreadableFolder(folder);
    }
    // A missing history folder is fine and gives no history rows.
    const QFileInfo history(historyDir(folder));
    if (history.exists() && (!history.isDir() || !history.isReadable())) {
        return unreadableFolder(history.filePath());
    }
    HistoryListing listing;
    listing.settled = settle(folder);

    const HistoryEntry current = describeBackupFiles(folder);
    if (!current.files.isEmpty()) {
        listing.rows.append({QLatin1String(CurrentBackupRow), QStringLiteral("current"),
                             cell(current.unit), cell(current.recipes)});
    }
    for (const HistoryEntry& entry : readHistory(folder)) {
        listing.rows.append(
            {entry.name(), historyKindText(entry.kind), cell(entry.unit), cell(entry.recipes)});
    }
    return listing;
}

} // namespace zcv
