#pragma once

#include "BackupFolderLock.h"
#include "BackupJournal.h"
#include "EditableBackup.h"

#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace zcv {

// Takes the folder's lock and puts the folder in order, as every job that uses a backup folder
// does; the lock is held until the result goes. Another program holding it is a failure of kind
// InUse ("Error - folder in use by zcv (process 4242 on bench-pc) - Save cancelled", job naming
// the edit), a folder where no lock can be made one of kind DiskWrite, a path that is no
// folder one of kind BadFile.
Result<std::unique_ptr<BackupFolderLock>> lockFolderForEdit(const QString& folder,
                                                            const QString& job);

// The backup files in folder as they are now, by name; a file that is not there is not listed.
QMap<QString, QByteArray> backupFileBytes(const QString& folder);

// Writes each file of the backup into folder as a backup replaces a pair: new files beside the
// earlier ones, then the journal's steps, the earlier files kept in a history entry of kind
// "edited". The header lines take the time when. The caller holds the folder's lock. A failure
// is of kind DiskWrite and leaves the earlier files in place.
Result<void> writeBackupEdit(const EditableBackup& backup, const QString& folder,
                             const QDateTime& when, const QLocale& locale, const QString& job,
                             const StepHook& steps = {});

// A save of an edited backup from the window.
struct BackupEditSave
{
    QString folder;
    QDateTime when;
    QLocale locale;
    QString job = QStringLiteral("Save");
    // The files the folder held when the backup was read. When it holds others now (a backup
    // replaced them), confirmReplaced is asked, under the lock, whether to replace them all
    // the same. Nothing for a save into a folder the backup was not read from.
    std::optional<QMap<QString, QByteArray>> expected{};
    std::function<bool()> confirmReplaced{};
    StepHook steps{}; // lets a test fail a step of the replacement
};

enum class SaveEnd {
    Saved,
    KeptReplaced, // the folder's files were replaced since, and are kept as they are
};

// Locks the folder, checks it, and writes the backup into it.
Result<SaveEnd> saveBackupEdit(const EditableBackup& backup, const BackupEditSave& save);

} // namespace zcv
