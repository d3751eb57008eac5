#pragma once

#include <QString>
#include <QStringList>

namespace zcv {

// What a backup found against the folder's current pair.
struct BackupChange
{
    enum class Kind {
        First,   // the folder held none of the run's files
        None,    // the same values and identification: only the header's date and time differ
        Changed, // anything else
    };
    Kind kind = Kind::First;
    // Changed: the difference lines as "zcv diff" counts them, one more for a new
    // identification; -1 when the earlier files cannot be compared (damaged, one missing).
    int count = -1;

    bool operator==(const BackupChange&) const = default;
};

// The change from the current files of names (System.ZC5, Recipes.ZC5) in folder to the new
// files a backup read beside them (newFileName). Reads both; writes nothing in folder.
BackupChange changeOfNewFiles(const QString& folder, const QStringList& names);

// "first", "none", the count, or "changed" when it cannot be counted.
QString changeText(const BackupChange& change);

} // namespace zcv
