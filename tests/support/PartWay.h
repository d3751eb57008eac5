#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zcv::test {

// Jobs on clocks of their own run at their own speeds: one may have ended before another has
// begun. This holds each of count jobs, in its pump hook, once it is part-way, until all of them
// are and press() has run on context's thread (a Cancel, say), so that it finds them all
// part-way.
class PartWay
{
public:
    PartWay(int count, QObject* context, std::function<void()> press)
        : count_(count), context_(context), press_(std::move(press))
    {}

    // The pump hook of one job: it waits there once isPartWay() holds.
    std::function<void()> hook(std::function<bool()> isPartWay)
    {
        return [this, isPartWay, counted = false]() mutable {
            std::unique_lock lock(mutex_);
            if (pressed_ || !isPartWay()) {
                return;
            }
            if (!counted) {
                counted = true;
                if (++arrived_ == count_) {
                    QMetaObject::invokeMethod(context_, [this] {
                        press_();
                        const std::lock_guard done(mutex_);
                        pressed_ = true;
                        changed_.notify_all();
                    });
                }
            }
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return pressed_; });
        };
    }

    bool pressed() const
    {
        const std::lock_guard lock(mutex_);
        return pressed_;
    }

private:
    const int count_;
    QObject* context_;
    std::function<void()> press_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool pressed_ = false;
};

} // namespace zcv::test
