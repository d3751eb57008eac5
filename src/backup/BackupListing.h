#pragma once

#include "BackupHistory.h"

#include <QList>
#include <QString>

namespace zcv {

// A backup a technician can pick: the folder's current files or one of its history entries.
struct ListedBackup
{
    HistoryEntry entry; // for the current files: the folder, and the time they were written
    bool current = false;

    // "current", or the entry's kind.
    QString kindText() const;
};

// The folder's current backup, when it holds a backup file, then its history entries, newest
// first.
QList<ListedBackup> listBackups(const QString& folder);

// What "Restore this backup" writes: the files the backup holds, whatever the backup page's
// "Recipes Only" says. A backup without Recipes.ZC5 is not restored this way: the restore's
// recipe run would fail on the missing file after the system run had written.
enum class BackupRestoreScope { Full, RecipesOnly, NotRestorable };
BackupRestoreScope restoreScopeOf(const HistoryEntry& entry);

// The question before such a restore writes into the unit.
QString restoreBackupQuestion(const ListedBackup& backup);

} // namespace zcv
