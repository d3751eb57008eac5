#include "Mailbox.h"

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

void Mailbox::drain()
{
    // One function for each wake-up, so that functions posted to several mailboxes of a thread
    // run in the order they were posted, as Qt's event queue keeps the wake-ups.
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

} // namespace zcv
