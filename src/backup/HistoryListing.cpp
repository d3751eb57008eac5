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

QString unreadable(const QString& path)
{
    return QStringLiteral("cannot read the folder %1").arg(QDir::toNativeSeparators(path));
}

QString settle(const QString& folder)
{
    BackupFolderLock lock(folder);
    switch (lock.tryLock()) {
    case BackupFolderLock::Result::Held:
        return {}; // its writer puts it in order; what is there now is shown
    case BackupFolderLock::Result::Unavailable:
        return folderNeedsSettling(folder)
                   ? QStringLiteral("cannot put the folder in order: it cannot be locked")
                   : QString();
    case BackupFolderLock::Result::Locked:
        break;
    }
    return settleLockedFolder(folder);
}

} // namespace

HistoryListing listBackupHistory(const QString& folder)
{
    HistoryListing listing;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable()) {
        listing.error = unreadable(folder);
        return listing;
    }
    const QFileInfo history(historyDir(folder));
    if (history.exists() && (!history.isDir() || !history.isReadable())) {
        listing.error = unreadable(history.filePath());
        return listing;
    }
    listing.warning = settle(folder);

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
