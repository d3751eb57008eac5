#pragma once

#include "link/Clock.h"

#include <QObject>

class QSocketNotifier;

namespace zcv::cli {

// While it lives, Ctrl+C (or SIGTERM) asks the clock to shut down: the job's next wait throws
// JobInterrupted and the job unwinds, closing its files. A second signal ends zcv at once.
class InterruptWatch final
{
public:
    explicit InterruptWatch(Clock& clock);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const { return interrupted_; }

private:
    Clock& clock_;
    QSocketNotifier* notifier_ = nullptr;
    bool interrupted_ = false;
};

} // namespace zcv::cli
