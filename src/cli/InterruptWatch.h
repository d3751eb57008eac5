#pragma once

#include "app/Mailbox.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zcv::cli {

// While it lives, Ctrl+C (or SIGTERM; on Windows Ctrl+C or Ctrl+Break at the console) calls
// onInterrupt on the main thread (the session ends its job: the job's next wait throws
// JobInterrupted and the job unwinds, closing its files). A second one ends zcv at once.
class InterruptWatch final
{
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const { return interrupted_; }
#ifdef Q_OS_WIN
    void onInterrupt(); // on the main thread, after the console's first Ctrl+C
    // The console calls its handler on a thread of its own: it is heard here.
    Mailbox& mainMail()
    {
        return mainMail_;
    }
#endif

private:
    std::function<void()> onInterrupt_;
    QSocketNotifier* notifier_ = nullptr;
    bool interrupted_ = false;
#ifdef Q_OS_WIN
    Mailbox mainMail_;
#endif
};

} // namespace zcv::cli
