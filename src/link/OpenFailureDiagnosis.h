#pragma once

#include "SerialPort.h"

#include <QSerialPort>

namespace zcv {

// Tells apart why QSerialPort could not open a device. Qt reports a device that the user may
// not open, one that another program holds and one whose lock file another program owns all as
// a permission error; the device's access rights and the lock files tell them apart.
OpenFailure diagnoseOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                const QString& systemText);

} // namespace zcv
