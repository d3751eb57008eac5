#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace zcv {

// Runs functions on the thread it lives on, in the order they were posted, from any thread;
// with the functions of the thread's other mailboxes, too, in the order of posting. The
// functions wait in a queue of its own, under a mutex; only a wake-up without data goes through
// Qt's event queue, one for each function. So what a function takes along is handed over in an
// order that a thread sanitizer can follow, also with a Qt that was not built for one.
class Mailbox final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // What was never run goes, under the mutex that handed it over.
    ~Mailbox() override;

    // Returns at once; fn runs when the thread's event loop comes round to it (also inside a
    // wait of a job that runs there).
    void post(std::function<void()> fn);

private:
    Q_INVOKABLE void drain();

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

} // namespace zcv
