#include "BackupFolderLock.h"

#include "BackupJournal.h"

#include <QDir>

namespace zcv {

BackupFolderLock::BackupFolderLock(const QString& folder)
    : lock_(QDir(folder).filePath(QLatin1String(FolderLockFileName)))
{
    // A backup of 99 recipes takes over 20 minutes: the lock's age never makes it stale, only
    // a holder that is no longer running does.
    lock_.setStaleLockTime(0);
}

BackupFolderLock::Result BackupFolderLock::tryLock()
{
    if (lock_.tryLock(0)) {
        return Result::Locked;
    }
    return lock_.error() == QLockFile::LockFailedError ? Result::Held : Result::Unavailable;
}

QString BackupFolderLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock_.getLockInfo(&pid, &host, &program)) {
        return QStringLiteral("another program");
    }
    return QStringLiteral("%1 (process %2 on %3)")
        .arg(program.isEmpty() ? QStringLiteral("another program") : program)
        .arg(pid)
        .arg(host);
}

JobFailure folderInUse(const QString& holder, const QString& job)
{
    return {FailureKind::DiskWrite,
            QStringLiteral("Error - folder in use by %1 - %2 cancelled").arg(holder, job)};
}

std::optional<JobFailure> settleBackupFolder(const QString& folder, const QString& job)
{
    BackupFolderLock lock(folder);
    switch (lock.tryLock()) {
    case BackupFolderLock::Result::Held:
        return folderInUse(lock.holder(), job);
    case BackupFolderLock::Result::Unavailable:
        if (!folderNeedsSettling(folder)) {
            return std::nullopt;
        }
        break;
    case BackupFolderLock::Result::Locked:
        break;
    }
    if (const QString why = settleLockedFolder(folder); !why.isEmpty()) {
        return JobFailure{FailureKind::DiskWrite,
                          QStringLiteral("Error - %1 - %2 cancelled").arg(why, job)};
    }
    return std::nullopt;
}

} // namespace zcv
