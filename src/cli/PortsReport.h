#pragma once

#include "app/ComPortSelection.h"
#include "link/SerialDevices.h"

#include <QStringList>

namespace zcv::cli {

// The lines of "zcv ports": COM1 to COM10 with their devices and whether each opens (and what
// to do when it does not), then the serial devices present, each with the COM ports mapped to
// it.

// One line per port, and under a port that does not open for a reason the user can act on, an
// indented line that says what to do.
QStringList comPortLines(const ComPortSelection& probed, const QString& configPath,
                         const SerialDeviceListing& listing);

// "Serial devices present:" and the devices: each device with the COM ports that map to it,
// then what the system says about it and its by-id link, indented.
QStringList deviceLines(const SerialDeviceListing& listing, const QString& configPath);

} // namespace zcv::cli
