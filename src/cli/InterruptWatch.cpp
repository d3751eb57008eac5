#include "InterruptWatch.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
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

InterruptWatch::InterruptWatch(Clock& clock) : clock_(clock)
{
    if (signalPair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPair) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPair[1], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPair[1], &c, 1);
        interrupted_ = true;
        clock_.requestShutdown();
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

#else

InterruptWatch::InterruptWatch(Clock& clock) : clock_(clock) {}
InterruptWatch::~InterruptWatch() = default;

#endif

} // namespace zcv::cli
