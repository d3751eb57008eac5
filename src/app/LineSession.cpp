#include "LineSession.h"

#include "PortAdvice.h"
#include "PortNaming.h"

#include <QThread>

namespace zcv {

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
    lineMail_->call([this] {
        line_ = std::make_unique<Line>(makePort_(clock_), clock_,
                                       [this](int n) { return namedDevice(n); });
        context_.emplace(JobContext{line_->link, status_, prompts_, *events_, run_});
        context_->cancelRequested = [this] { return bool(cancelRequested_); };
    });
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

SerialLink& LineSession::link()
{
    return line_->link;
}

QString LineSession::devicePath() const
{
    const std::lock_guard lock(addressMutex_);
    return devicePath_;
}

QString LineSession::namedDevice(int n) const
{
    const QString path = devicePath();
    return path.isEmpty() ? deviceForComPort(n, run_.ConfigPath) : path;
}

bool LineSession::startAny(AnyJob job, QObject* receiver,
                           std::function<void(const JobOutcome&, const std::any&)> done)
{
    if (running_ || shutDown_) {
        return false; // the port has one job at a time
    }
    running_ = true;
    cancelRequested_ = false;
    prompts_.reopen();
    receiver_ = receiver;
    hasReceiver_ = receiver != nullptr;
    done_ = std::move(done);
    emit jobStarted();
    lineMail_->post([this, job = std::move(job)] { runOnLine(job); });
    return true;
}

void LineSession::runOnLine(const AnyJob& job)
{
    std::any value;
    JobOutcome outcome = JobOutcome::failure(FailureKind::Interrupted, {});
    try {
        // What a stopped job left streaming is no reply to this one.
        line_->link.letUnaskedInputEnd();
        outcome = job(*context_, value);
    } catch (const JobInterrupted&) {
        // The session shuts down; the job has closed its files on the way out.
    }
    // A device server that ended the connection says more than the failure's own hint.
    const QString lost = outcome.succeeded() ? QString() : lostConnectionHint(line_->link.port());
    const QString hint = lost.isEmpty() ? failureHint(outcome) : lost;
    frontMail_.post(
        [this, outcome, hint, value = std::move(value)] { finish(outcome, hint, value); });
}

void LineSession::finish(const JobOutcome& outcome, const QString& hint, const std::any& value)
{
    if (shutDown_) {
        return; // ended with the session; nobody is left to hear it
    }
    running_ = false;
    auto done = std::move(done_);
    done_ = nullptr;
    const bool receiverGone = hasReceiver_ && !receiver_;
    emit jobEnded(outcome, hint);
    if (done && !receiverGone) {
        done(outcome, value);
    }
}

void LineSession::requestCancel()
{
    if (!running_ || shutDown_) {
        return;
    }
    cancelRequested_ = true;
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
    if (running_) {
        // The job's end was posted here and is dropped with the session; it ended so.
        running_ = false;
        done_ = nullptr;
    }
}

bool LineSession::onLine(const std::function<void(Line&)>& fn)
{
    if (running_ || shutDown_ || clock_.shuttingDown()) {
        return false;
    }
    bool done = false;
    const auto run = [&] {
        try {
            fn(*line_);
            done = true;
        } catch (const JobInterrupted&) {
            // Interrupted meanwhile: the program is ending, and the work with it.
        }
    };
    lineMail_->call(run);
    return done;
}

void LineSession::setAddress(const PortAddress& address)
{
    if (running_ || shutDown_) {
        return;
    }
    {
        const std::lock_guard lock(addressMutex_);
        devicePath_ = address.devicePath;
    }
    onLine([&](Line& line) {
        if (!address.isPath()) {
            line.link.setComPortNumber(address.comNumber);
        }
    });
}

Result<void> LineSession::open(const PortAddress& address)
{
    setAddress(address);
    return reopen();
}

Result<void> LineSession::reopen()
{
    Result<void> opened = Failure{FailureKind::InUse, QStringLiteral("the line runs a job")};
    onLine([&](Line& line) { opened = line.link.openStanding(); });
    return opened;
}

void LineSession::closePort()
{
    onLine([](Line& line) { line.link.port().close(); });
}

bool LineSession::portOpen()
{
    bool open = false;
    onLine([&](Line& line) { open = line.link.port().isOpen(); });
    return open;
}

OpenFailure LineSession::openFailure()
{
    OpenFailure failure;
    onLine([&](Line& line) { failure = line.traced.openFailure(); });
    return failure;
}

int LineSession::comPortNumber()
{
    int n = 0;
    onLine([&](Line& line) { n = line.link.comPortNumber(); });
    return n;
}

PortProbe LineSession::probe(int n)
{
    PortProbe found;
    onLine([&](Line& line) {
        SerialPort& port = line.link.port();
        port.close();
        PortSettings settings = port.settings();
        settings.device = line.link.deviceFor(n);
        if (settings.lineSettings.isEmpty()) {
            settings.lineSettings = QStringLiteral("9600,N,8,1");
        }
        settings.probe = true;
        found.opened = port.open(settings);
        if (!found.opened) {
            found.error = port.errorString();
            found.failure = port.openFailure();
        }
    });
    return found;
}

void LineSession::setTrace(std::unique_ptr<WireTrace> trace)
{
    if (shutDown_) {
        return;
    }
    traced_ = trace != nullptr;
    auto handed = std::make_shared<std::unique_ptr<WireTrace>>(std::move(trace));
    const auto hand = [handed](Line& line) { line.traced.setTrace(std::move(*handed)); };
    if (!onLine(hand)) {
        // A job runs: posted, not waited for; the job takes it at its next wait.
        lineMail_->post([this, hand] { hand(*line_); });
    }
}

} // namespace zcv
