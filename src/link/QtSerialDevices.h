#pragma once

#include "SerialDevices.h"

namespace zcv {

// The serial devices that QSerialPortInfo finds, each with the /dev/serial/by-id link that
// points at it, if any.
class QtSerialDevices final : public SerialDeviceListing
{
public:
    explicit QtSerialDevices(QString byIdFolder = QStringLiteral("/dev/serial/by-id"));

    QList<SerialDevice> devices() const override;
    bool exists(const QString& path) const override;
    QString resolved(const QString& path) const override;

private:
    QString byIdFolder_;
};

} // namespace zcv
