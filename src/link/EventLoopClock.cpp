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
    const qint64 deadline = nowMs() + ms;
    // The timer only wakes the loop; processEvents below blocks until it or any other event.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    while (true) {
        if (done()) {
            return true;
        }
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            return false;
        }
        wake.start(int(qMin<qint64>(left, 24 * 3600 * 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        throwIfShuttingDown();
    }
}

} // namespace zcv
