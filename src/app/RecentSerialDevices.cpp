/*
 * Keeps the last device list with the time it was made, and asks the system again once that list
 * is too old.
 */
#include "RecentSerialDevices.h"

namespace zcv {

RecentSerialDevices::RecentSerialDevices(const SerialDeviceListing& system, const Clock& clock,
                                         std::chrono::milliseconds maxAge)
    : system_(system), clock_(clock), maxAgeMs_(maxAge.count())
{}

QList<SerialDevice> RecentSerialDevices::devices() const
{
    const qint64 now = clock_.nowMs();
    if (!listedAtMs_ || now - *listedAtMs_ > maxAgeMs_) {
        devices_ = system_.devices();
        listedAtMs_ = now;
    }
    return devices_;
}

} // namespace zcv
