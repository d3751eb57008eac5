#pragma once

#include "link/Result.h"
#include "link/SerialDevices.h"

#include <QString>

#include <optional>

namespace zcv {

// Which present serial device a COM port's path names, and what is saved when a COM port is
// mapped to a device.

// The present device that path names: by its device, its short name, its by-id link, or through
// links that end at the device. Nothing when it names none of them.
std::optional<SerialDevice> deviceNamedBy(const QString& path, const QList<SerialDevice>& present,
                                          const SerialDeviceListing& listing);

// The path saved for a device: its /dev/serial/by-id link when it has one, so that the mapping
// survives plugging the adapter in somewhere else; else the device itself.
QString pathToSave(const SerialDevice& device);

// The path saved when the user maps a port to what they named: a present device (by its path,
// short name or by-id link), another device path that exists, or a well-formed network address.
// What names nothing that is there fails as PortFailed, saying so.
Result<QString> pathToSaveFor(const QString& named, const SerialDeviceListing& listing);

// Maps COMn to path in section [Ports] of the settings file, keeping everything else in it.
// Refuses a path the settings file cannot hold as it is (line breaks and other control
// characters, enclosing quotes, more than 149 characters). Either failure is of kind DiskWrite.
Result<void> saveComPortDevice(int n, const QString& path, const QString& configPath);

} // namespace zcv
