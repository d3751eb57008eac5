#pragma once

#include "link/Result.h"

#include <QString>
#include <QStringList>

namespace zcv {

// The places offered where a desktop offers drives: the file system's roots and mount points
// that hold real files, and the home folder.
QStringList backupDrives();

// Whether a folder can be opened in the folder list.
bool canOpenFolder(const QString& path);

// "Create New Folder": creates the folder name directly below openFolder. A name that resolves to
// any other place is refused. The new folder's path; a failure is of kind DiskWrite, its text
// the message that tells the user why not.
Result<QString> createNewFolder(const QString& openFolder, const QString& name);

} // namespace zcv
