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
    for (const SerialDevice& d : present) {
        if (path == d.device || path == d.name || (!d.byIdPath.isEmpty() && path == d.byIdPath)) {
            return d;
        }
    }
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

QString pathToSaveFor(const QString& named, const SerialDeviceListing& listing, QString* error)
{
    if (NetworkAddress::isNetwork(named)) {
        QString wrong;
        if (!NetworkAddress::parse(named, &wrong)) {
            *error = QStringLiteral("%1: %2").arg(named, wrong);
            return {};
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
    *error = QStringLiteral("%1: no such device (%2)").arg(named, presentList(present));
    return {};
}

bool saveComPortDevice(int n, const QString& path, const QString& configPath, QString* error)
{
    const bool control = std::any_of(path.begin(), path.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0xff;
    });
    const bool quoted = path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
                        path.back() == path.front();
    if (path.trimmed().isEmpty() || path.trimmed() != path || control || quoted ||
        path.size() > LongestSavedValue) {
        *error = QStringLiteral("\"%1\" cannot be saved in the settings file as it is").arg(path);
        return false;
    }
    if (!WriteIniValue(QStringLiteral("Ports"), comPortName(n), path, configPath)) {
        *error = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    return true;
}

} // namespace zcv
