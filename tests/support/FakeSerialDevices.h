#pragma once

#include "link/SerialDevices.h"

#include <QMap>
#include <QSet>

namespace zcv::test {

// A listing of serial devices fed by the test: the devices present, links to them (by-id links
// among them) and other paths that exist.
class FakeSerialDevices final : public SerialDeviceListing
{
public:
    // A present device; its by-id link, when it has one, resolves to it.
    void add(const SerialDevice& device)
    {
        devices_.append(device);
        if (!device.byIdPath.isEmpty()) {
            links_.insert(device.byIdPath, device.device);
        }
    }
    // The device goes, as an adapter pulled out; its links go with it.
    void unplug(const QString& device)
    {
        devices_.removeIf([&](const SerialDevice& d) { return d.device == device; });
        for (auto it = links_.begin(); it != links_.end();) {
            it = it.value() == device ? links_.erase(it) : std::next(it);
        }
    }
    // A link that ends at target.
    void addLink(const QString& link, const QString& target) { links_.insert(link, target); }
    // A path that is there without being a listed device (a pseudo-terminal, say).
    void addPath(const QString& path) { paths_.insert(path); }
    void removePath(const QString& path) { paths_.remove(path); }

    QList<SerialDevice> devices() const override
    {
        ++listings;
        return devices_;
    }
    bool exists(const QString& path) const override
    {
        const QString end = resolved(path);
        if (paths_.contains(end)) {
            return true;
        }
        for (const SerialDevice& d : devices_) {
            if (d.device == end) {
                return true;
            }
        }
        return false;
    }
    QString resolved(const QString& path) const override
    {
        QString end = path;
        for (int hops = 0; hops < 8 && links_.contains(end); ++hops) {
            end = links_.value(end);
        }
        return end;
    }

    // How often devices() was asked: the real listing walks every tty of the machine.
    mutable int listings = 0;

private:
    QList<SerialDevice> devices_;
    QMap<QString, QString> links_;
    QSet<QString> paths_;
};

// The by-id link of the first of twoAdapters().
inline const QString FtdiById =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

// Two USB adapters: an FTDI one at /dev/ttyUSB0 with a by-id link, and one at /dev/ttyACM0
// without; a pseudo-terminal /dev/pts/3 that is there without being listed; and a link
// /tmp/ttyZCV to the second adapter.
inline FakeSerialDevices twoAdapters()
{
    FakeSerialDevices devices;
    devices.add({"/dev/ttyUSB0", "ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001,
                 FtdiById});
    devices.add({"/dev/ttyACM0", "ttyACM0", "USB Serial", "", "", 0x2341, 0x0043});
    devices.addPath("/dev/pts/3");
    devices.addLink("/tmp/ttyZCV", "/dev/ttyACM0");
    return devices;
}

} // namespace zcv::test
