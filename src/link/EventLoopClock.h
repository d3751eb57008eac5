#pragma once

#include "Clock.h"

#include <QElapsedTimer>

namespace zcv {

// The real clock: a monotonic tick, and waits that block in the Qt event loop until a timer
// or an event (such as data arriving on the port) wakes them. A wait never spins the CPU.
class EventLoopClock final : public Clock
{
public:
    EventLoopClock();

    qint64 nowMs() const override;
    void pumpEvents() override;
    bool waitUntil(qint64 ms, const std::function<bool()>& done) override;

private:
    QElapsedTimer elapsed_;
};

} // namespace zcv
