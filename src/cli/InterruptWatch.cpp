#include "InterruptWatch.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <atomic>
#include <windows.h>
#endif

namespace zcv::cli {

#ifdef Q_OS_UNIX
namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int signalPair[2] = {-1, -1};

void onSignal(int signal)
{
    std::signal(signal, SIG_DFL);
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPair[0], &c, 1);
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt))
{
    if (signalPair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPair) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPair[1], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPair[1], &c, 1);
        interrupted_ = true;
        onInterrupt_();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

InterruptWatch::~InterruptWatch()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete notifier_;
}

#elif defined(Q_OS_WIN)
namespace {

// The console calls its handlers on a thread of its own; the watch is told on the main thread.
std::atomic<InterruptWatch*> activeWatch = nullptr;
std::atomic<int> interrupts{0};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // The second one goes on to the default handler, which ends zcv at once.
    if (interrupts.fetch_add(1) > 0) {
        return FALSE;
    }
    if (InterruptWatch* watch = activeWatch) {
        watch->mainMail().post([] {
            if (activeWatch) {
                activeWatch->onInterrupt();
            }
        });
    }
    return TRUE;
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt))
{
    activeWatch = this;
    interrupts = 0;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    activeWatch = nullptr;
}

void InterruptWatch::onInterrupt()
{
    interrupted_ = true;
    onInterrupt_();
}

#else

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt))
{}
InterruptWatch::~InterruptWatch() = default;

#endif

} // namespace zcv::cli
