#pragma once

#include "link/Clock.h"
#include "link/SerialDevices.h"

#include <chrono>
#include <optional>

namespace zcv {

// A listing of the serial devices that asks the system again only when its last answer is
// older than maxAge. Asking walks every tty of the machine, which costs a start-up and a menu
// opening more than all the rest of them; adapters are not plugged in faster than that.
class RecentSerialDevices final : public SerialDeviceListing
{
public:
    // A menu that opens a second or two after the last listing shows the same devices.
    static constexpr std::chrono::milliseconds MaxAge{1500};

    RecentSerialDevices(const SerialDeviceListing& system, const Clock& clock,
                        std::chrono::milliseconds maxAge = MaxAge);

    // The devices as last listed, listed anew when that is older than maxAge.
    QList<SerialDevice> devices() const override;
    // Paths are looked up each time: a look-up costs one file status, not a walk.
    bool exists(const QString& path) const override { return system_.exists(path); }
    QString resolved(const QString& path) const override { return system_.resolved(path); }

private:
    const SerialDeviceListing& system_;
    const Clock& clock_;
    qint64 maxAgeMs_;
    mutable std::optional<qint64> listedAtMs_;
    mutable QList<SerialDevice> devices_;
};

} // namespace zcv
