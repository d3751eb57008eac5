#pragma once

#include "app/RunState.h"
#include "link/SerialLink.h"

#include <QString>

// The files that live beside the program.
namespace zcv::gui {

QString configPathIn(const QString& programFolder);
QString helpPathIn(const QString& programFolder);

// Names the device of port n as the settings file at run.ConfigPath maps it, read at the
// moment the port is opened.
SerialLink::PortNamer portNamerFor(const RunState& run);

} // namespace zcv::gui
