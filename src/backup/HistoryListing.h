#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zcv {

// What "zcv history" shows of a backup folder: the current backup, then the history entries
// newest first, each as ENTRY, KIND, UNIT and RECIPES ("-" for an empty cell).
struct HistoryListing
{
    QList<QStringList> rows;
    QString error;   // the folder cannot be read: no rows
    QString warning; // the folder could not be put in order; the rows show it as it is
};

// The name of the current backup's row.
inline constexpr char CurrentBackupRow[] = "(current)";

// Puts the folder in order first, unless another program is writing it.
HistoryListing listBackupHistory(const QString& folder);

} // namespace zcv
