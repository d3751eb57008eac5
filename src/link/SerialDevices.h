#pragma once

#include <QList>
#include <QString>

namespace zcv {

// One serial device that is present, as the system describes it.
struct SerialDevice
{
    QString device;       // where it is opened: "/dev/ttyUSB0", "\\\\.\\COM3"
    QString name;         // its short name: "ttyUSB0", "COM3"
    QString description;  // "FT232R USB UART"
    QString manufacturer; // "FTDI"
    QString serialNumber; // "A50285BI"
    quint16 vendorId = 0; // USB vendor and product, 0 when it is no USB device
    quint16 productId = 0;
    QString byIdPath{}; // a stable /dev/serial/by-id link to it, when there is one

    bool operator==(const SerialDevice&) const = default;
};

// The serial devices that are there now. The real listing asks the system; tests feed devices
// and links of their own.
class SerialDeviceListing
{
public:
    virtual ~SerialDeviceListing() = default;

    virtual QList<SerialDevice> devices() const = 0;
    // Whether path names something that is there now (links followed to their end).
    virtual bool exists(const QString& path) const = 0;
    // The path with every link on the way resolved, so that two names of one device compare
    // equal; the path itself when it cannot be resolved.
    virtual QString resolved(const QString& path) const = 0;
};

} // namespace zcv
