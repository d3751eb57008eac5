#pragma once

#include "app/PortAddress.h"

#include <QString>

namespace zcv::cli {

// The port a job runs on: COM1 to COM10 as the desktop program maps them, or a device given
// by its path.
struct PortChoice
{
    int number = 0; // 1 to 10, or 0 when a device path is given
    QString device; // the device path or network address when given, else empty
    // Where to trace the line, when given after the subcommand (it beats the global option).
    QString traceFile{};

    PortAddress address() const
    {
        return number > 0 ? PortAddress::com(number) : PortAddress::path(device);
    }
    bool operator==(const PortChoice&) const = default;
};

// The port of --port: a number 1 to 10, a network address (rfc2217://, tcp://, socket://), or
// any other text as a device path. A malformed network address is refused with the part that is
// wrong. Without the option
// (empty argument), the port that config.ini saves; 1 when it saves none, as the desktop program
// starts. Throws UsageError for a number out of range or a saved value that names no port.
PortChoice choosePort(const QString& argument, const QString& configPath);

// The device behind the choice: the path itself, or what COMn maps to.
QString deviceOf(const PortChoice& choice, const QString& configPath);

// "COM3 (/dev/ttyUSB0)" or "/dev/pts/4", for messages.
QString describePort(const PortChoice& choice, const QString& configPath);

} // namespace zcv::cli
