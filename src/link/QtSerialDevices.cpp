#include "QtSerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace zcv {

QtSerialDevices::QtSerialDevices(QString byIdFolder) : byIdFolder_(std::move(byIdFolder)) {}

QList<SerialDevice> QtSerialDevices::devices() const
{
    // Linux only: the by-id links, by the device they end at. Sorted, so that a device with
    // several links gets the same one every time.
    QList<QPair<QString, QString>> links;
#ifdef Q_OS_LINUX
    const QDir folder(byIdFolder_);
    for (const QFileInfo& link :
         folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink()) {
            links.append({link.canonicalFilePath(), link.absoluteFilePath()});
        }
    }
#endif

    QList<SerialDevice> result;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice d;
#ifdef Q_OS_WIN
        d.device = info.portName(); // "COM3", as Windows users know it and QSerialPort opens it
#else
        d.device = info.systemLocation();
#endif
        d.name = info.portName();
        d.description = info.description();
        d.manufacturer = info.manufacturer();
        d.serialNumber = info.serialNumber();
        d.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        d.productId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        const QString target = resolved(d.device);
        for (const auto& [end, path] : links) {
            if (end == target) {
                d.byIdPath = path;
                break;
            }
        }
        result.append(d);
    }
    return result;
}

bool QtSerialDevices::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QString QtSerialDevices::resolved(const QString& path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace zcv
