#include "EventLoopClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace zcv {

EventLoopClock::EventLoopClock()
{
    elapsed_.start();
}

qint64 EventLoopClock::nowMs() const
{
    return elapsed_.elapsed();
}

void EventLoopClock::pumpEvents()
{
    throwIfShuttingDown();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    throwIfShuttingDown();
}

bool EventLoopClock::waitUntil(qint64 ms, const std::function<bool()>& done)
{
    throwIfShuttingDown();
    // Measured in nanoseconds, so that a wait never ends short by a part of a millisecond.
    const qint64 deadlineNs = elapsed_.nsecsElapsed() + ms * 1'000'000;
    // The timer only wakes the loop; processEvents below blocks until it or any other event.
    QTimer wake;
    wake.setSingleShot(true);
#ifdef Q_OS_WIN
    // Windows' precise timers are multimedia timers that post their event from a thread of
    // their own; under Wine 8.0 such a wake-up could be lost in this nested loop, and a wait
    // never ended. A coarse timer is a message to the loop's own window. It may be late by 5%
    // (from 20 ms on), which every wait here allows.
    wake.setTimerType(Qt::CoarseTimer);
#else
    wake.setTimerType(Qt::PreciseTimer);
#endif
    QObject::connect(&wake, &QTimer::timeout, [] {});
    while (true) {
        if (done()) {
            return true;
        }
        const qint64 leftNs = deadlineNs - elapsed_.nsecsElapsed();
        if (leftNs <= 0) {
            return false;
        }
        // Started again only once it has gone off: other events (a byte on the line) wake
        // the loop often, and the deadline stays where it is.
        if (!wake.isActive()) {
            const qint64 leftMs = (leftNs + 999'999) / 1'000'000;
            wake.start(int(qMin<qint64>(leftMs, 24 * 3600 * 1000)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        throwIfShuttingDown();
    }
}

} // namespace zcv
