#pragma once

#include "link/Result.h"

#include <QLockFile>
#include <QString>

namespace zcv {

// The lock file that keeps the window and zcv, or two of either, from writing one backup
// folder at the same time.
inline constexpr char FolderLockFileName[] = ".backup-lock";

class BackupFolderLock
{
public:
    explicit BackupFolderLock(const QString& folder);

    enum class Attempt {
        Locked,     // this program writes the folder now
        Held,       // another program does: holder() names it
        Unavailable // no lock file can be made there (no folder, a read-only medium)
    };
    // One try, without waiting. A lock left by a program that is no longer running is taken
    // over.
    Attempt tryLock();

    // "zcv (process 4242 on bench-pc)": who holds the lock.
    QString holder() const;

private:
    QLockFile lock_;
};

// "Error - folder in use by zcv (process 4242 on bench-pc) - Backup cancelled", of kind InUse.
Failure folderInUse(const QString& holder, const QString& job);

// Every job that uses a backup folder starts here: takes the folder's lock, puts the folder in
// order (see settleLockedFolder) and lets the lock go. The failure that ends the job: another
// program writes the folder, or it cannot be put in order. A folder that cannot be locked and
// needs nothing is fine (a backup on a read-only medium can still be restored). job names the
// job in the failure text ("Restore").
Result<void> settleBackupFolder(const QString& folder, const QString& job);

} // namespace zcv
