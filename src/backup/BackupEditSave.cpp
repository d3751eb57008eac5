/*
 * Saves an edited backup into a folder while holding that folder's lock. saveBackupEdit takes the
 * lock through lockFolderForEdit, compares the files on disk with those the edit started from, and
 * hands over to writeBackupEdit. That one writes a full set of new files beside the earlier ones
 * before replaceBackupFiles swaps them in. The lock is a local of saveBackupEdit, so it covers the
 * check, the question to the user and the writing.
 */
#include "BackupEditSave.h"

#include "BackupFiles.h"

#include "app/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zcv {
namespace {

QString editNewFilePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(newFileName(name));
}

void removeEditNewFiles(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        QFile::remove(editNewFilePath(folder, name));
    }
}

// The file is unbuffered so that a full disk shows in the count write returns. With a buffer the
// error could come as late as the close in the destructor, after the result was decided.
bool writeEditNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A file whose folder was removed meanwhile still takes bytes, into nowhere.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
           file.write(bytes) == bytes.size() && file.exists();
}

} // namespace

Result<std::unique_ptr<BackupFolderLock>> lockFolderForEdit(const QString& folder,
                                                            const QString& job)
{
    // No lock file and no settling anywhere but in a backup folder (an empty path would be the
    // working folder).
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("Error - %1 is no folder - %2 cancelled")
                           .arg(QDir::toNativeSeparators(folder), job)};
    }
    auto lock = std::make_unique<BackupFolderLock>(folder);
    // A folder that takes no lock file ends the job here, while settleBackupFolder lets it pass
    // when nothing needs settling: an edit has to write there.
    switch (lock->tryLock()) {
    case BackupFolderLock::Attempt::Held:
        return folderInUse(lock->holder(), job);
    case BackupFolderLock::Attempt::Unavailable:
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("Error - cannot write in %1 - %2 cancelled")
                           .arg(QDir::toNativeSeparators(folder), job)};
    case BackupFolderLock::Attempt::Locked:
        break;
    }
    // Settling needs the lock, so it comes after tryLock. On failure the unique_ptr goes out of
    // scope and releases the lock again.
    if (const Result<void> settled = settleLockedFolder(folder); !settled) {
        return Failure{settled.kind(),
                       QStringLiteral("Error - %1 - %2 cancelled").arg(settled.text(), job)};
    }
    return lock;
}

// saveBackupEdit compares this map as a whole, so a file that was added, is gone or reads with
// other bytes makes it unequal to the expected one.
QMap<QString, QByteArray> backupFileBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const char* name : {SystemFileName, RecipeFileName}) {
        QFile file(backupFilePath(folder, name));
        if (file.open(QIODevice::ReadOnly)) {
            files.insert(QLatin1String(name), readAtMost(file, EditableBackup::MaxFileSize));
        } else if (file.exists()) {
            files.insert(QLatin1String(name), {}); // there, but not as it was read
        }
    }
    return files;
}

Result<void> writeBackupEdit(const EditableBackup& backup, const QString& folder,
                             const QDateTime& when, const QLocale& locale, const QString& job,
                             const StepHook& steps)
{
    const QStringList names = backup.fileNames();
    // The earlier files are not touched until each new file is written. On a failure the names not
    // yet reached are removed too, which does nothing for a file that is not there.
    for (const QString& name : names) {
        if (!writeEditNewFile(editNewFilePath(folder, name),
                              backup.bytesToSave(name, when, locale))) {
            removeEditNewFiles(folder, names);
            return Failure{FailureKind::DiskWrite,
                           QStringLiteral("Error writing %1 - %2 cancelled").arg(name, job)};
        }
    }
    const Result<ReplacementEnd> replaced =
        replaceBackupFiles(folder, names, steps, HistoryKind::Edited);
    // A result without a failure can still end in something other than Replaced, and that counts
    // as not saved as well.
    if (replaced && *replaced == ReplacementEnd::Replaced) {
        return {};
    }
    // Undone: the edit's new files are not kept as a backup of their own. A journal left
    // behind is put in order by the next job.
    if (!QFile::exists(QDir(folder).filePath(QLatin1String(JournalFileName)))) {
        removeEditNewFiles(folder, names);
    }
    QString text = QStringLiteral("Error replacing the backup files - %1 cancelled").arg(job);
    for (const QString& name : names) {
        // The file that failed is found by comparing texts, so this relies on replacementFailed
        // giving exactly the text the replacement reported. Without a match the general text
        // stays.
        if (!replaced && replaced.text() == replacementFailed(name).text) {
            text = QStringLiteral("Error replacing %1 - %2 cancelled").arg(name, job);
        }
    }
    return Failure{FailureKind::DiskWrite, text};
}

Result<SaveEnd> saveBackupEdit(const EditableBackup& backup, const BackupEditSave& save)
{
    const auto lock = lockFolderForEdit(save.folder, save.job);
    if (!lock) {
        return lock.failure();
    }
    // Without expected files nothing is compared. When the files differ, a missing confirmReplaced
    // counts as a no, and the outcome is KeptReplaced, which is a result and not a failure.
    if (save.expected && backupFileBytes(save.folder) != *save.expected &&
        !(save.confirmReplaced && save.confirmReplaced())) {
        return SaveEnd::KeptReplaced;
    }
    if (const Result<void> written =
            writeBackupEdit(backup, save.folder, save.when, save.locale, save.job, save.steps);
        !written) {
        return written.failure();
    }
    return SaveEnd::Saved;
}

} // namespace zcv
