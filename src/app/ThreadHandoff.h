#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ZCV_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZCV_TSAN 1
#endif
#endif

#ifdef ZCV_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace zcv {

// Runs fn on the thread of receiver, as QMetaObject::invokeMethod does: queued (returns at once)
// or blocking (returns once fn has run). What the caller wrote before is seen by fn, and, when
// blocking, what fn wrote is seen by the caller after: Qt's event queue keeps that order. A
// thread sanitizer cannot see it in a Qt that was not built for it, so a build with one is told.
template <typename F>
void handOff(QObject* receiver, F fn, Qt::ConnectionType type = Qt::QueuedConnection)
{
#ifdef ZCV_TSAN
    auto order = std::make_shared<char>();
    __tsan_release(order.get());
    QMetaObject::invokeMethod(
        receiver,
        [order, fn = std::move(fn)]() mutable {
            __tsan_acquire(order.get());
            fn();
            __tsan_release(order.get());
        },
        type);
    __tsan_acquire(order.get());
#else
    QMetaObject::invokeMethod(receiver, std::move(fn), type);
#endif
}

} // namespace zcv
