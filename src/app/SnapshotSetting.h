#pragma once

#include <QString>

namespace zcv {

// The window's choice whether a restore first backs up what it will overwrite in the unit. On
// unless "SnapshotBeforeRestore" in section "Settings" of config.ini is "0", which is written
// only while the choice is off: a file that never turned it off does not mention it.
bool readSnapshotBeforeRestore(const QString& configPath);
// Saves the choice at once; false when the file cannot be written.
bool saveSnapshotBeforeRestore(const QString& configPath, bool snapshot);

} // namespace zcv
