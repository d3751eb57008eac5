/*
 * Guards a backup folder with a lock file inside it and puts the folder in order under that lock.
 * settleBackupFolder keeps its lock in a local object, so the folder is free again when it
 * returns; a job that goes on to write must hold a BackupFolderLock of its own.
 */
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

BackupFolderLock::Attempt BackupFolderLock::tryLock()
{
    if (lock_.tryLock(0)) {
        return Attempt::Locked;
    }
    // LockFailedError means that another holder has the lock. Other errors, such as missing
    // permission, mean that the lock file could not be made.
    return lock_.error() == QLockFile::LockFailedError ? Attempt::Held : Attempt::Unavailable;
}

QString BackupFolderLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString program;
    // The details come from the lock file, which may be gone by now if the holder has just
    // finished; the text then names no program.
    if (!lock_.getLockInfo(&pid, &host, &program)) {
        return QStringLiteral("another program");
    }
    return QStringLiteral("%1 (process %2 on %3)")
        .arg(program.isEmpty() ? QStringLiteral("another program") : program)
        .arg(pid)
        .arg(host);
}

Failure folderInUse(const QString& holder, const QString& job)
{
    return {FailureKind::InUse,
            QStringLiteral("Error - folder in use by %1 - %2 cancelled").arg(holder, job)};
}

Result<void> settleBackupFolder(const QString& folder, const QString& job)
{
    BackupFolderLock lock(folder);
    switch (lock.tryLock()) {
    case BackupFolderLock::Attempt::Held:
        return folderInUse(lock.holder(), job);
    case BackupFolderLock::Attempt::Unavailable:
        // Without a lock the job may go on if the folder needs nothing. Otherwise settling is
        // still tried, and its failure ends the job.
        if (!folderNeedsSettling(folder)) {
            return {};
        }
        break;
    case BackupFolderLock::Attempt::Locked:
        break;
    }
    if (const Result<void> settled = settleLockedFolder(folder); !settled) {
        return Failure{settled.kind(),
                       QStringLiteral("Error - %1 - %2 cancelled").arg(settled.text(), job)};
    }
    return {};
}

} // namespace zcv
