#pragma once

#include "link/SerialDevices.h"
#include "link/SerialPort.h"

#include <QString>

namespace zcv {

// What the user is told when a port does not open: why, and what to do about it.
struct PortAdvice
{
    QString reason; // "permission denied", "in use by ModemManager (process 812)", ...
    QString remedy; // what to do, as a sentence; empty when there is nothing to add

    // "cannot open DEVICE: REASON. REMEDY"
    QString text(const QString& device) const;
};

// The advice for a failed open. A device that does not exist is answered with the devices that
// do, when a listing is given.
PortAdvice adviseOnOpenFailure(const OpenFailure& failure, const SerialDeviceListing* listing);

// After a failed job: what to tell when a device server ended the connection during it (empty
// when it did not).
QString lostConnectionHint(const SerialPort& port);

} // namespace zcv
