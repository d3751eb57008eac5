#pragma once

#include "CliSession.h"

#include "backup/BackupEdits.h"

#include <functional>

namespace zcv::cli {

// What zcv recipe and zcv system do to a backup; the lines that tell what changed.
using BackupEditing = std::function<Result<QStringList>(EditableBackup&)>;

// Edits the backup in dir under its lock: reads it, edits it, and saves it as a backup
// replaces a pair when anything changed, the earlier pair kept as an "edited" entry of its
// history. Prints the edit's lines once it is saved. Exit 0; 2 when the edit is refused (of kind
// Usage), with the files untouched; 1 when the folder is in use, a file cannot be read or is
// damaged, or the save fails.
int runBackupEdit(const QString& dir, CliEnvironment& env, const BackupEditing& edit);

// A recipe number typed as an argument, as a whole number; what names the argument in the
// usage error ("RECIPE"). Its range is the edit's to check.
int recipeArgument(const QString& text, const QString& what);

// NAME=VALUE arguments; throws UsageError for one without a name and "=".
QList<NamedValue> namedValueArguments(const QStringList& arguments);

} // namespace zcv::cli
