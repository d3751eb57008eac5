#pragma once

#include <QString>

namespace zcv {

// Where a front end finds the controller: COM1 to COM10, each mapped to a device through
// [Ports] of the settings file, or a device given by its path or network address
// ("rfc2217://host:port", "tcp://host:port", "socket://host:port").
struct PortAddress
{
    int comNumber = 0;  // 1 to 10, or 0 when a device path is given
    QString devicePath; // the device path or network address when given, else empty

    static PortAddress com(int n) { return {n, {}}; }
    static PortAddress path(const QString& device) { return {0, device}; }
    bool isPath() const { return comNumber == 0; }

    // The device behind the address: the path itself, or what COMn maps to.
    QString device(const QString& configPath) const;
    // "COM3 (/dev/ttyUSB0)", "COM3" where the device is named so, or "/dev/pts/4".
    QString describe(const QString& configPath) const;

    bool operator==(const PortAddress&) const = default;
};

} // namespace zcv
