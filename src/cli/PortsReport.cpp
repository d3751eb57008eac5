/*
 * Builds the text lines of the port listing from a finished probe, the settings file and the
 * devices present; printing is left to the caller. One function goes from port number to device,
 * the other from device back to the port numbers mapped to it. Both look the mapping up in the
 * settings file through deviceForComPort, so they need the same configPath to agree. The selection
 * must have been probed before it is passed in, because its results are only read here.
 */
#include "PortsReport.h"

#include "app/PortAdvice.h"
#include "app/PortDevices.h"
#include "app/PortNaming.h"
#include "link/NetworkAddress.h"

namespace zcv::cli {
namespace {

constexpr int PortCount = ComPortSelection::PortCount;

// "FT232R USB UART, FTDI, serial number A50285BI, USB 0403:6001"
QString detailsOf(const SerialDevice& d)
{
    QStringList parts;
    if (!d.description.isEmpty()) {
        parts.append(d.description);
    }
    if (!d.manufacturer.isEmpty()) {
        parts.append(d.manufacturer);
    }
    if (!d.serialNumber.isEmpty()) {
        parts.append(QStringLiteral("serial number %1").arg(d.serialNumber));
    }
    // One nonzero id is enough to show the pair. Each is written as four hexadecimal digits with
    // leading zeros, so 0x403 becomes "0403".
    if (d.vendorId != 0 || d.productId != 0) {
        parts.append(QStringLiteral("USB %1:%2")
                         .arg(d.vendorId, 4, 16, QLatin1Char('0'))
                         .arg(d.productId, 4, 16, QLatin1Char('0')));
    }
    return parts.isEmpty() ? QStringLiteral("no description") : parts.join(QStringLiteral(", "));
}

} // namespace

QStringList comPortLines(const ComPortSelection& probed, const QString& configPath,
                         const SerialDeviceListing& listing)
{
    QStringList lines;
    for (int n = 1; n <= PortCount; ++n) {
        const QString device = deviceForComPort(n, configPath);
        if (probed.PortAvailable(n)) {
            // A negative width pads on the right: "COM1" gets one blank to match "COM10". A device
            // longer than 14 characters is not cut and pushes the rest of its line to the right.
            lines.append(QStringLiteral("%1  %2  %3")
                             .arg(comPortName(n), -5)
                             .arg(device, -14)
                             .arg(NetworkAddress::isNetwork(device) ? QStringLiteral("connects")
                                                                    : QStringLiteral("opens")));
            continue;
        }
        const OpenFailure failure = probed.probeFailure(n);
        const PortAdvice advice = adviseOnOpenFailure(failure, &listing);
        lines.append(QStringLiteral("%1  %2  does not open: %3")
                         .arg(comPortName(n), -5)
                         .arg(device, -14)
                         .arg(advice.reason));
        // The devices that do exist are listed below the table.
        if (failure.kind != OpenFailure::NoSuchDevice && !advice.remedy.isEmpty()) {
            // Seven blanks put the remedy under the device column: five for the port name and two
            // between the columns.
            lines.append(QStringLiteral("       %1").arg(advice.remedy));
        }
    }
    return lines;
}

QStringList deviceLines(const SerialDeviceListing& listing, const QString& configPath)
{
    const QList<SerialDevice> present = listing.devices();
    if (present.isEmpty()) {
        return {QStringLiteral("Serial devices present: none")};
    }
    QStringList lines{QStringLiteral("Serial devices present:")};
    for (const SerialDevice& d : present) {
        QStringList ports;
        for (int n = 1; n <= PortCount; ++n) {
            // The mapping is resolved to a present device before comparing, so the match is on the
            // device's own path and not on the text saved in the settings. Several ports may name
            // one device, and then all are listed, as in "= COM1, COM3".
            const auto named = deviceNamedBy(deviceForComPort(n, configPath), present, listing);
            if (named && named->device == d.device) {
                ports.append(comPortName(n));
            }
        }
        lines.append(QStringLiteral("  %1  %2")
                         .arg(d.device, ports.isEmpty() ? QStringLiteral("(no COM port)")
                                                        : QStringLiteral("= %1").arg(
                                                              ports.join(QStringLiteral(", ")))));
        lines.append(QStringLiteral("      %1").arg(detailsOf(d)));
        if (!d.byIdPath.isEmpty()) {
            lines.append(QStringLiteral("      %1").arg(d.byIdPath));
        }
    }
    return lines;
}

} // namespace zcv::cli
