#pragma once

#include "app/Mailbox.h"

#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zcv::test {

// Runs fn on the mailbox's thread and waits until it has run (at once when called there): a
// job's pump hook, on the job's thread, acts in the window so, as a user would during the job.
inline void callThere(Mailbox& mail, const std::function<void()>& fn)
{
    if (QThread::currentThread() == mail.thread()) {
        fn();
        return;
    }
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    mail.post([&] {
        fn();
        const std::lock_guard lock(mutex);
        done = true;
        ran.notify_all();
    });
    std::unique_lock lock(mutex);
    ran.wait(lock, [&] { return done; });
}

} // namespace zcv::test
