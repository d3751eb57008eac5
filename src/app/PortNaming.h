#pragma once

#include <QString>

namespace zcv {

// The device behind port number n (1 to 10): what key "COMn" of section "Ports" in the settings
// file names, else "COMn" on Windows and /dev/ttyS(n-1) elsewhere. On Windows only a network
// address (rfc2217://, tcp://, socket://) is taken from the settings file.
QString deviceForComPort(int n, const QString& configPath);

// "COM3" for 3.
QString comPortName(int n);

} // namespace zcv
