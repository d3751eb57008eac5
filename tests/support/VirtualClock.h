#pragma once

#include "link/Clock.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace zcv::test {

// Something that changes at known virtual times (bytes arriving on a fake port).
class TimedSource
{
public:
    virtual ~TimedSource() = default;
    // The next virtual millisecond at which something happens, if anything is pending.
    virtual std::optional<qint64> nextDueMs() const = 0;
};

// A clock on which waits cost no real time: a wait jumps from one due event to the next. Its
// time may be read on any thread; the waits are a job's, on the job's thread.
class VirtualClock final : public Clock
{
public:
    qint64 nowMs() const override { return now_; }
    void pumpEvents() override;
    bool waitUntil(qint64 ms, const std::function<bool()>& done) override;

    void addSource(const TimedSource* source) { sources_.push_back(source); }
    // Runs on every pump, so a test can act "during" a job (press Cancel, close the window).
    void setPumpHook(std::function<void()> hook) { hook_ = std::move(hook); }
    void advance(qint64 ms) { now_ += ms; }

    qint64 totalWaitedMs() const { return waited_; }
    int pumps() const { return pumps_; }

private:
    std::atomic<qint64> now_ = 1000;
    qint64 waited_ = 0;
    int pumps_ = 0;
    std::vector<const TimedSource*> sources_;
    std::function<void()> hook_;
};

} // namespace zcv::test
