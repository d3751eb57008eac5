#pragma once

#include "link/SerialLink.h"

#include <QString>

namespace zcv {

// The window's choice of fast transfer for the backup, the restore and the compare, kept as
// "FastTransfer" in section "Settings" of config.ini: "1" for on, anything else for off.
bool readFastTransfer(const QString& configPath);
// Saves the choice at once, as the port choice is saved; false when the file cannot be written.
bool saveFastTransfer(const QString& configPath, bool fast);

inline TransferMode transferModeFor(bool fast)
{
    return fast ? TransferMode::Fast : TransferMode::Paced;
}

} // namespace zcv
