#pragma once

#include "Comparison.h"

#include "link/Result.h"

#include <QString>
#include <QStringList>

namespace zcv {

// Two backups compared offline, each side as a restore of its files would write it. A holds the
// `file` side of each ComparedValue, B the `unit` side. An earlier-generation side is converted
// as a restore converts it, only when the other side is current. A folder or file that cannot
// be read, or that a restore would stop in, is a failure of kind BadFile that names it.
Result<Comparison> compareBackupFolders(const QString& dirA, const QString& dirB, bool recipesOnly);

// The lines of the difference between two backups: the compare's lines with "A:" and "B:" in
// place of "file:" and "unit:", and "only in A" or "only in B" for a recipe on one side only.
QStringList backupDiffLines(const Comparison& comparison);

} // namespace zcv
