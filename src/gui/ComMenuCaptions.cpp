/*
 * Words a port's menu caption by the first case that fits its mapped path: a network address, a
 * listed device, a path that merely exists, or nothing there.
 */
#include "ComMenuCaptions.h"

#include "app/PortDevices.h"
#include "link/NetworkAddress.h"

namespace zcv::gui {

QString comMenuCaption(int n, const QString& mappedPath, const SerialDeviceListing& listing,
                       const QList<SerialDevice>& present)
{
    const QString entry = QStringLiteral("Com %1").arg(n);
    QString what;
    // Tested first, so a network address never reaches the device look-ups below.
    if (NetworkAddress::isNetwork(mappedPath)) {
        what = mappedPath; // a device server: whether it answers shows in the entry's state
    } else if (const auto device = deviceNamedBy(mappedPath, present, listing)) {
        // A device without a description is shown by its name alone, which avoids a caption that
        // starts with a comma.
        what = device->description.isEmpty()
                   ? device->device
                   : QStringLiteral("%1, %2").arg(device->description, device->device);
    } else if (listing.exists(mappedPath)) {
        what = mappedPath;
    } else {
        what = QStringLiteral("%1, not present").arg(mappedPath);
    }
    return QStringLiteral("%1  (%2)").arg(entry, what);
}

} // namespace zcv::gui
