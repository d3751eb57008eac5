#pragma once

#include "link/SerialDevices.h"

#include <QString>

namespace zcv::gui {

// The caption of the "Com Port" menu's entry of port n, with what the port maps to:
//   "Com 3  (FT232R USB UART, /dev/ttyUSB0)"  a present adapter, by its description and device
//   "Com 1  (/dev/pts/3)"                      a device that is there but not listed as an adapter
//   "Com 2  (/dev/ttyUSB1, not present)"       nothing there (an adapter unplugged since)
// mappedPath is the device the settings file maps the port to; present is what the listing
// holds now.
QString comMenuCaption(int n, const QString& mappedPath, const SerialDeviceListing& listing,
                       const QList<SerialDevice>& present);

} // namespace zcv::gui
