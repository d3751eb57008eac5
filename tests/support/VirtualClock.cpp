/*
 * Runs waits in virtual time: each round pumps, asks done(), then moves now_ to the nearest due
 * time of a source, or to the deadline if that is sooner.
 */
#include "VirtualClock.h"

namespace zcv::test {

void VirtualClock::pumpEvents()
{
    throwIfShuttingDown();
    ++pumps_;
    if (hook_) {
        hook_();
    }
    // The hook may itself have begun the shutdown, so ask again.
    throwIfShuttingDown();
}

bool VirtualClock::waitUntil(qint64 ms, const std::function<bool()>& done)
{
    const qint64 start = now_;
    const qint64 deadline = now_ + ms;
    while (true) {
        pumpEvents();
        if (done()) {
            waited_ += now_ - start;
            return true;
        }
        if (now_ >= deadline) {
            waited_ += now_ - start;
            return false;
        }
        // From 1000 with ms 500 and a source due at 1020, the next round runs at 1020.
        qint64 next = deadline;
        for (const TimedSource* source : sources_) {
            if (const auto due = source->nextDueMs(); due && *due > now_ && *due < next) {
                next = *due;
            }
        }
        now_ = next;
    }
}

} // namespace zcv::test
