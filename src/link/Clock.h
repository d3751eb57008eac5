#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>

namespace zcv {

// Thrown out of a wait when the program is shutting down, so that a job unwinds at once and
// closes its files on the way out.
class JobInterrupted : public std::exception
{
public:
    const char* what() const noexcept override { return "the program is shutting down"; }
};

// The millisecond tick and the event pump that every job waits through. The real clock sleeps
// in the event loop; tests use a virtual clock on which waits cost no real time.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; never wraps.
    virtual qint64 nowMs() const = 0;
    // Handles pending window events once.
    virtual void pumpEvents() = 0;
    // Sleeps until ms have passed or done() holds, handling window events meanwhile.
    // done() is looked at after every batch of events; returns its last value.
    virtual bool waitUntil(qint64 ms, const std::function<bool()>& done) = 0;

    // Waits at least ms milliseconds, keeping the window alive.
    void waitMs(qint64 ms)
    {
        waitUntil(ms, [] { return false; });
    }

    // The one stop signal of the job that waits on this clock, with its reason. The program's
    // end: from now on every wait and pump throws JobInterrupted. Safe from any thread; a wait
    // that blocks on another thread ends at its next wake-up.
    void requestShutdown() { stop_ = Ending; }
    bool shuttingDown() const { return stop_ == Ending; }
    // The user's Cancel: no wait throws; the job looks for it where it checks (before its next
    // command), and ends cancelled. The program's end overrides it. Safe from any thread.
    void requestCancel()
    {
        int none = Running;
        stop_.compare_exchange_strong(none, Cancelling);
    }
    bool cancelRequested() const { return stop_ == Cancelling; }
    // The next job starts with no Cancel; the program's end stays.
    void forgetCancel()
    {
        int cancelling = Cancelling;
        stop_.compare_exchange_strong(cancelling, Running);
    }

protected:
    void throwIfShuttingDown() const
    {
        if (shuttingDown()) {
            throw JobInterrupted();
        }
    }

private:
    enum Stop { Running, Cancelling, Ending };
    std::atomic<int> stop_ = Running;
};

} // namespace zcv
