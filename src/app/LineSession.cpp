#include "LineSession.h"

#include "NoPrompts.h"
#include "PortAdvice.h"
#include "PortNaming.h"

#include "link/NetworkAddress.h"

#include <QFileInfo>
#include <QThread>

namespace zcv {
namespace {

// What two device names have in common when they name one device: a serial device's path
// with its links resolved (a by-id link and the device itself), a device server's host and port
// whatever the protocol.
QString probedDeviceKey(const QString& device)
{
    if (NetworkAddress::isNetwork(device)) {
        if (const Result<NetworkAddress> address = NetworkAddress::parse(device)) {
            return QStringLiteral("%1:%2").arg(address->host.toLower()).arg(address->port);
        }
        return device;
    }
    const QString resolved = QFileInfo(device).canonicalFilePath();
    return resolved.isEmpty() ? device : resolved;
}

} // namespace

// What lives on the line thread: the port, its trace and the link over them.
struct LineSession::Line
{
    Line(std::unique_ptr<SerialPort> made, Clock& clock, SerialLink::PortNamer namer)
        : port(std::move(made)), traced(*port), link(traced, clock, std::move(namer))
    {}

    std::unique_ptr<SerialPort> port;
    TracedPort traced; // passes calls on unless a trace is set
    SerialLink link;
};

// The line thread: its event loop runs the jobs and the port's own work, and what it made
// there is destroyed there once the loop has ended.
class LineSession::Thread final : public QThread
{
public:
    explicit Thread(LineSession& session) : session_(session)
    {
        setObjectName(QStringLiteral("zcv-line"));
    }

protected:
    void run() override
    {
        exec();
        {
            // What the session's own thread did before it ended the loop comes before what
            // follows here: said under a mutex of ours, since a thread sanitizer cannot see
            // QThread::quit() in a Qt not built for it.
            const std::lock_guard lock(session_.endMutex_);
        }
        session_.endLine();
        // Told under a mutex of ours, not only by the thread's end: a thread sanitizer cannot
        // see QThread::wait() in a Qt not built for it.
        const std::lock_guard lock(session_.endMutex_);
        session_.lineEnded_ = true;
        if (session_.whenLineEnded_) {
            session_.whenLineEnded_();
        }
    }

private:
    LineSession& session_;
};

// Hands what the running job reports on as the session's signal.
class LineSession::Events final : public JobEvents
{
public:
    explicit Events(LineSession& session) : session_(session) {}
    // Heard on the session's own thread, in the order reported, before the job's end.
    void handle(const JobEvent& event) override
    {
        session_.frontMail_.post([&session = session_, noted = event.at(session_.clock_.nowMs())] {
            if (!session.shutDown_) {
                emit session.jobEvent(noted);
            }
        });
    }

private:
    LineSession& session_;
};

LineSession::LineSession(PortFactory makePort, Clock& clock, UserPrompts& prompts, RunState& run)
    : run_(run), clock_(clock), front_(prompts), prompts_(prompts, frontMail_),
      events_(std::make_unique<Events>(*this)), makePort_(std::move(makePort)),
      thread_(std::make_unique<Thread>(*this))
{
    lineMail_ = new Mailbox;
    lineMail_->moveToThread(thread_.get());
    thread_->start();
    const auto makeLine = [this] {
        line_ = std::make_unique<Line>(makePort_(clock_), clock_,
                                       [this](int n) { return deviceAt(lineAddress_, n); });
        context_.emplace(JobContext{line_->link, status_, prompts_, *events_, run_});
        context_->cancelRequested = [this] { return clock_.cancelRequested(); };
    };
    // Not waited for: everything asked of the line comes after it, and starting a thread may
    // take a while on a busy machine, while the caller's thread has its window to keep going.
    lineMail_->post(makeLine);
}

LineSession::~LineSession()
{
    shutDown();
}

void LineSession::endLine()
{
    if (line_) {
        line_->link.port().close();
    }
    context_.reset();
    line_.reset();
}

QThread* LineSession::lineThread() const
{
    return thread_.get();
}

QString LineSession::deviceAt(const PortAddress& address, int n) const
{
    return address.devicePath.isEmpty() ? deviceForComPort(n, run_.ConfigPath) : address.devicePath;
}

QString LineSession::deviceFor(int n) const
{
    return deviceAt(address_, n);
}

bool LineSession::startAny(AnyJob job, QObject* receiver, std::function<void(const std::any&)> done)
{
    if (running_ || shutDown_) {
        return false; // the port has one job at a time
    }
    running_ = true;
    clock_.forgetCancel();
    prompts_.reopen();
    const quint64 id = expectAnswer(receiver, std::move(done));
    emit jobStarted();
    lineMail_->post([this, id, job = std::move(job)] { runOnLine(id, job); });
    return true;
}

void LineSession::runOnLine(quint64 answer, const AnyJob& job)
{
    std::any value;
    JobOutcome outcome = JobOutcome::failure(FailureKind::Interrupted, {});
    try {
        // What a stopped job left streaming is no reply to this one.
        line_->link.letUnaskedInputEnd();
        value = job.run(*context_, outcome);
    } catch (const JobInterrupted&) {
        // The session shuts down; the job has closed its files on the way out.
        value = job.unreturned(outcome);
    }
    // A device server that ended the connection says more than the failure's own hint.
    const QString lost = outcome.succeeded() ? QString() : lostConnectionHint(line_->link.port());
    const QString hint = lost.isEmpty() ? failureHint(outcome) : lost;
    frontMail_.post([this, answer, outcome, hint, value = std::move(value)] {
        finish(answer, outcome, hint, value);
    });
}

void LineSession::finish(quint64 answer, const JobOutcome& outcome, const QString& hint,
                         const std::any& value)
{
    if (shutDown_) {
        return; // ended with the session; nobody is left to hear it
    }
    running_ = false;
    emit jobEnded(outcome, hint);
    this->answer(answer, value);
}

void LineSession::requestCancel()
{
    if (!running_ || shutDown_) {
        return;
    }
    clock_.requestCancel();
    // A question the job waits on is answered Cancel, and its dialog closed.
    prompts_.withdraw();
    front_.dismissOpen();
    // Wakes a wait that blocks in the line thread's loop, so that the job sees it at once.
    lineMail_->post([] {});
}

void LineSession::interrupt()
{
    if (shutDown_) {
        return; // the thread has ended, and its job with it
    }
    clock_.requestShutdown();
    prompts_.withdraw();
    if (QThread::currentThread() == thread()) {
        front_.dismissOpen();
        for (const auto& [id, probeLine] : probeLines_) {
            probeLine->interrupt();
        }
    }
    // Wakes a wait that blocks in the line thread's loop; the wait then throws.
    lineMail_->post([] {});
}

void LineSession::shutDown()
{
    if (shutDown_) {
        return;
    }
    interrupt();
    shutDown_ = true;
    // Each probe line ends its open at once: interrupted above, it only has to be joined.
    waitingProbes_.clear();
    probeLines_.clear();
    answers_.clear();
    {
        const std::lock_guard lock(endMutex_); // see Thread::run()
    }
    thread_->quit();
    thread_->wait();
    {
        const std::lock_guard lock(endMutex_);
        Q_ASSERT(lineEnded_);
    }
    // Its thread has ended: nothing runs there any more.
    delete lineMail_;
    lineMail_ = nullptr;
    // A job's end posted here is dropped with the session; it ended so.
    running_ = false;
}

quint64 LineSession::expectAnswer(QObject* receiver, std::function<void(const std::any&)> done)
{
    const quint64 id = ++nextAnswer_;
    answers_.emplace(id, Answer{receiver, receiver != nullptr, std::move(done)});
    return id;
}

void LineSession::answer(quint64 id, const std::any& value)
{
    const auto it = answers_.find(id);
    if (shutDown_ || it == answers_.end()) {
        return; // ended with the session; nobody is left to hear it
    }
    const Answer heard = std::move(it->second);
    answers_.erase(it);
    if (!heard.hasReceiver || heard.receiver) {
        heard.done(value);
    }
}

void LineSession::setAddress(const PortAddress& address)
{
    if (running_ || shutDown_) {
        return;
    }
    address_ = address;
    lineMail_->post([this, address] {
        lineAddress_ = address;
        if (!address.isPath()) {
            line_->link.setComPortNumber(address.comNumber);
        }
    });
}

bool LineSession::reopen(QObject* receiver, PortAnswer done)
{
    return request<Result<void>>(
        receiver, std::move(done), [](Line& line) { return line.link.openStanding(); },
        Failure{FailureKind::Interrupted, {}});
}

bool LineSession::closePort(QObject* receiver, std::function<void(bool wasOpen)> done)
{
    return request<bool>(
        receiver, std::move(done),
        [](Line& line) {
            const bool wasOpen = line.link.port().isOpen();
            line.link.port().close();
            return wasOpen;
        },
        false);
}

Result<void> LineSession::probeOn(Line& line, int n)
{
    SerialPort& port = line.link.port();
    PortSettings settings; // a line of its own: nothing opened before on it
    settings.device = line.link.deviceFor(n);
    settings.lineSettings = QStringLiteral("9600,N,8,1");
    settings.probe = true;
    const Result<void> found = port.open(settings);
    // Free for the next line that opens the device.
    port.close();
    return found;
}

bool LineSession::probe(int n, QObject* receiver, PortAnswer done)
{
    if (running_ || shutDown_ || clock_.shuttingDown()) {
        return false;
    }
    const quint64 id = expectAnswer(receiver, [done = std::move(done)](const std::any& value) {
        done(std::any_cast<const Result<void>&>(value));
    });
    waitingProbes_.push_back({id, n, probedDeviceKey(deviceFor(n))});
    startWaitingProbes();
    return true;
}

void LineSession::startWaitingProbes()
{
    if (shutDown_) {
        return;
    }
    for (auto it = waitingProbes_.begin(); it != waitingProbes_.end();) {
        if (probedDevices_.count(it->device) > 0) {
            ++it; // after the probe that holds its device
            continue;
        }
        const WaitingProbe waiting = *it;
        it = waitingProbes_.erase(it);
        probedDevices_.insert(waiting.device);
        // A line of its own, on the same kind of port and the same clock, for this probe only.
        static NoPrompts unasked; // its end closes no question of the front end's either
        auto own = std::make_unique<LineSession>(makePort_, clock_, unasked, run_);
        own->setAddress(address_);
        LineSession& probeLine = *own;
        probeLines_.emplace(waiting.answer, std::move(own));
        const int n = waiting.n;
        probeLine.request<Result<void>>(
            this,
            [this, waiting](const Result<void>& found) {
                probedDevices_.erase(waiting.device);
                // The probe's line goes once its thread has ended, so that nothing here waits
                // for that thread to come round to its end.
                probeLines_.at(waiting.answer)->endWhenIdle([this, id = waiting.answer] {
                    frontMail_.post([this, id] { probeLines_.erase(id); });
                });
                answer(waiting.answer, found);
                startWaitingProbes();
            },
            [n](Line& line) { return probeOn(line, n); }, Failure{FailureKind::Interrupted, {}});
    }
}

void LineSession::endWhenIdle(std::function<void()> ended)
{
    {
        const std::lock_guard lock(endMutex_);
        whenLineEnded_ = std::move(ended);
    }
    thread_->quit();
}

void LineSession::setTrace(std::unique_ptr<WireTrace> trace)
{
    if (shutDown_) {
        return;
    }
    traced_ = trace != nullptr;
    auto handed = std::make_shared<std::unique_ptr<WireTrace>>(std::move(trace));
    lineMail_->post([this, handed] { line_->traced.setTrace(std::move(*handed)); });
}

} // namespace zcv
