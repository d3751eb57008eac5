#pragma once

#include <QString>

namespace zcv {

// The mix log file the window downloaded into last, kept as "LastMixLog" in section "Settings"
// of config.ini, so that the viewer opens it without asking.
QString readLastMixLog(const QString& configPath);
// False when the file cannot be written.
bool saveLastMixLog(const QString& configPath, const QString& logPath);

} // namespace zcv
