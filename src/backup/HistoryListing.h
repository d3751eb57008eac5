#pragma once

#include "link/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zcv {

// What "zcv history" shows of a backup folder: the current backup, then the history entries
// newest first, each as ENTRY, KIND, UNIT and RECIPES ("-" for an empty cell).
struct HistoryListing
{
    QList<QStringList> rows;
    // Whether the folder was put in order; when not, the rows show it as it is.
    Result<void> settled;
};

// The name of the current backup's row.
inline constexpr char CurrentBackupRow[] = "(current)";

// Puts the folder in order first, unless another program is writing it. A folder (or its
// History/) that cannot be read gives no listing: a failure of kind BadFile.
Result<HistoryListing> listBackupHistory(const QString& folder);

} // namespace zcv
