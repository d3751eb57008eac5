/*
 * Links the path given for a COM port with the serial devices that are present. pathToSaveFor
 * turns what the user named into the path to keep, finding the device with deviceNamedBy and its
 * saved form with pathToSave. saveComPortDevice writes a path under [Ports]; it checks only that
 * the text can be stored, not that the device exists, so that question belongs to pathToSaveFor.
 */
#include "PortDevices.h"

#include "IniFile.h"
#include "PortNaming.h"
#include "link/NetworkAddress.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace zcv {
namespace {

// ReadIniValue gives back at most this many characters.
constexpr qsizetype LongestSavedValue = 149;

QString presentList(const QList<SerialDevice>& present)
{
    QStringList names;
    for (const SerialDevice& d : present) {
        names.append(d.device);
    }
    return names.isEmpty() ? QStringLiteral("no serial device is present")
                           : QStringLiteral("present: %1").arg(names.join(QStringLiteral(", ")));
}

} // namespace

std::optional<SerialDevice> deviceNamedBy(const QString& path, const QList<SerialDevice>& present,
                                          const SerialDeviceListing& listing)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Plain names are compared over the whole list first, so links are resolved only when none of
    // them matches.
    for (const SerialDevice& d : present) {
        if (path == d.device || path == d.name || (!d.byIdPath.isEmpty() && path == d.byIdPath)) {
            return d;
        }
    }
    // Both sides are resolved, so two different links to one device still meet at the same end.
    const QString end = listing.resolved(path);
    for (const SerialDevice& d : present) {
        if (end == listing.resolved(d.device)) {
            return d;
        }
    }
    return std::nullopt;
}

QString pathToSave(const SerialDevice& device)
{
    return device.byIdPath.isEmpty() ? device.device : device.byIdPath;
}

Result<QString> pathToSaveFor(const QString& named, const SerialDeviceListing& listing)
{
    // Network addresses are settled before the device list is read, as they name no file that
    // could be looked up.
    if (NetworkAddress::isNetwork(named)) {
        if (const Result<NetworkAddress> address = NetworkAddress::parse(named); !address) {
            return Failure{address.kind(), QStringLiteral("%1: %2").arg(named, address.text())};
        }
        return named;
    }
    const QList<SerialDevice> present = listing.devices();
    if (const auto device = deviceNamedBy(named, present, listing)) {
        return pathToSave(*device);
    }
    if (listing.exists(named)) {
        // Saved whole, so that it names the same device from wherever the program starts.
        return QDir::isAbsolutePath(named) ? named : QDir::current().absoluteFilePath(named);
    }
    return Failure{FailureKind::PortFailed,
                   QStringLiteral("%1: no such device (%2)").arg(named, presentList(present))};
}

Result<void> saveComPortDevice(int n, const QString& path, const QString& configPath)
{
    // Characters above 0xff are refused along with the control characters: "é" (0xe9) passes, "€"
    // (0x20ac) does not.
    const bool control = std::any_of(path.begin(), path.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0xff;
    });
    // The size check keeps a lone quote character from counting as both its opening and its
    // closing quote.
    const bool quoted = path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
                        path.back() == path.front();
    // Blanks at either end are refused, not trimmed. A path of 149 characters passes; one of 150
    // would come back shortened when read.
    if (path.trimmed().isEmpty() || path.trimmed() != path || control || quoted ||
        path.size() > LongestSavedValue) {
        return Failure{
            FailureKind::DiskWrite,
            QStringLiteral("\"%1\" cannot be saved in the settings file as it is").arg(path)};
    }
    if (!WriteIniValue(QStringLiteral("Ports"), comPortName(n), path, configPath)) {
        return Failure{FailureKind::DiskWrite, QStringLiteral("cannot write %1").arg(configPath)};
    }
    return {};
}

} // namespace zcv
