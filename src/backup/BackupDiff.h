#pragma once

#include "Comparison.h"

#include <QString>
#include <QStringList>

namespace zcv {

// Two backups compared offline, each side as a restore of its files would write it. A holds the
// `file` side of each ComparedValue, B the `unit` side. An earlier-generation side is converted
// as a restore converts it, only when the other side is current.
struct BackupDiff
{
    Comparison comparison;
    QString error; // empty when both folders were read; else why not, naming the folder or file
};

BackupDiff compareBackupFolders(const QString& dirA, const QString& dirB, bool recipesOnly);

// The lines of the difference between two backups: the compare's lines with "A:" and "B:" in
// place of "file:" and "unit:", and "only in A" or "only in B" for a recipe on one side only.
QStringList backupDiffLines(const Comparison& comparison);

} // namespace zcv
