#pragma once

#include "link/Clock.h"

#include <QObject>

class QSocketNotifier;

namespace zcv::cli {

// While it lives, Ctrl+C (or SIGTERM; on Windows Ctrl+C or Ctrl+Break at the console) asks the
// clock to shut down: the job's next wait throws JobInterrupted and the job unwinds, closing its
// files. A second one ends zcv at once.
class InterruptWatch final
{
public:
    explicit InterruptWatch(Clock& clock);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const { return interrupted_; }
#ifdef Q_OS_WIN
    void onInterrupt(); // on the main thread, after the console's first Ctrl+C
#endif

private:
    Clock& clock_;
    QSocketNotifier* notifier_ = nullptr;
    bool interrupted_ = false;
};

} // namespace zcv::cli
