#pragma once

#include <QString>

namespace zcv {

// The device behind port number n (1 to 10): "COMn" on Windows; elsewhere the device that key
// "COMn" of section "Ports" in the settings file names, else /dev/ttyS(n-1).
QString deviceForComPort(int n, const QString& configPath);

// "COM3" for 3.
QString comPortName(int n);

} // namespace zcv
