#pragma once

#include "EditableBackup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zcv {

// Edits of a backup by the names a technician types, each told in a line of its own:
//   "recipe 5 Moisture target: 60 -> 62", "system Password: changed",
//   "recipe 12: copied from recipe 5", "recipe 7: deleted".
// A refusal is of kind Usage (BadFile when the backup lacks the file), and says what is wrong.

// NAME=VALUE: NAME is a name of the file's label line, compared without regard to case and
// surrounding blanks, or a parameter number that the label line holds.
struct NamedValue
{
    QString name;
    QString value;
};

// The column of the label line that name names.
Result<int> recipeColumnNamed(const EditableBackup& backup, const QString& name);
Result<int> systemColumnNamed(const EditableBackup& backup, const QString& name);

// Sets the values in order; the lines of what changed. A value already as typed is told as
// "(unchanged)".
Result<QStringList> setRecipeValues(EditableBackup& backup, int recipe,
                                    const QList<NamedValue>& values);
Result<QStringList> setSystemValues(EditableBackup& backup, const QList<NamedValue>& values);

QString recipeCopiedLine(int from, int to);
QString recipeDeletedLine(int recipe);

} // namespace zcv
