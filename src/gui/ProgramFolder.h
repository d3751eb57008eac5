#pragma once

#include "app/RunState.h"
#include "link/SerialLink.h"

#include <QString>

// The settings and help files of the program in programFolder: beside it when it runs from its
// own folder, in the user's and the shared data folder when installed (app/ProgramFiles.h).
namespace zcv::gui {

QString configPathIn(const QString& programFolder);
QString helpPathIn(const QString& programFolder);

// Names the device of port n as the settings file at run.ConfigPath maps it, read at the
// moment the port is opened.
SerialLink::PortNamer portNamerFor(const RunState& run);

} // namespace zcv::gui
