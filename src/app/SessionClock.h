#pragma once

#include "link/Clock.h"

namespace zcv {

// A session's view of the program's clock: the same time and waits, and a stop signal of its
// own, so that a Cancel or the end of one session reaches only its job.
class SessionClock final : public Clock
{
public:
    explicit SessionClock(Clock& shared) : shared_(shared) {}

    qint64 nowMs() const override { return shared_.nowMs(); }
    void pumpEvents() override
    {
        throwIfShuttingDown();
        shared_.pumpEvents();
        throwIfShuttingDown();
    }
    bool waitUntil(qint64 ms, const std::function<bool()>& done) override
    {
        throwIfShuttingDown();
        const bool held = shared_.waitUntil(ms, [&] { return shuttingDown() || done(); });
        throwIfShuttingDown();
        return held;
    }

private:
    Clock& shared_;
};

} // namespace zcv
