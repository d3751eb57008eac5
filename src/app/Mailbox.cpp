#include "Mailbox.h"

#include <QThread>

namespace zcv {

Mailbox::~Mailbox()
{
    const std::lock_guard lock(mutex_);
    queue_.clear();
}

void Mailbox::post(std::function<void()> fn)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void Mailbox::call(const std::function<void()>& fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    bool done = false;
    post([&] {
        fn();
        const std::lock_guard lock(mutex_);
        done = true;
        ran_.notify_all();
    });
    std::unique_lock lock(mutex_);
    ran_.wait(lock, [&] { return done; });
}

void Mailbox::drain()
{
    // One at a time: a function may wait in the thread's event loop and so drain the rest.
    while (true) {
        std::function<void()> next;
        {
            const std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next();
    }
}

} // namespace zcv
