#pragma once

#include "JobContext.h"
#include "Mailbox.h"
#include "PortAddress.h"
#include "RelayedPrompts.h"
#include "SessionClock.h"

#include "link/TracedPort.h"

#include <QObject>
#include <QPointer>

#include <any>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

class QThread;

namespace zcv {

// The one line to the controller that a front end works with, the window and zcv alike. It
// lives on a thread of its own ("zcv-line"): it makes the port there from the factory it is
// given, traces it when asked, owns the link and the status line, and runs one job at a time
// there, as plain sequential code whose waits block that thread only. It announces each job's
// start, events and end as signals, which a front end on another thread hears queued, in the
// order the job reported them. The job's questions are asked through the front end's prompts
// on the thread that made the session, while the job waits for the answer.
class LineSession final : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<JobOutcome(JobContext&)>;
    // Makes the port on the line thread; it is used and destroyed there only.
    using PortFactory = std::function<std::unique_ptr<SerialPort>(Clock&)>;

    // run.ConfigPath maps COM numbers to devices, read at each open.
    LineSession(PortFactory makePort, Clock& clock, UserPrompts& prompts, RunState& run);
    // Shuts down as shutDown() does.
    ~LineSession() override;

    StatusLine& status() { return status_; }
    Clock& clock() { return clock_; }
    RunState& runState() { return run_; }
    QThread* lineThread() const;

    bool running() const { return running_; }
    // Starts the job on the line thread unless one runs already or the session is shut down
    // (false then). jobStarted() comes before this returns. Once the job has ended, after
    // jobEnded(), done hears its result on receiver's thread, unless receiver is gone by then.
    // R is JobOutcome or a JobResult of the job's own.
    template <typename R>
    bool start(std::function<R(JobContext&)> job, QObject* receiver = nullptr,
               std::function<void(const R&)> done = {});
    bool start(const Job& job) { return start<JobOutcome>(job); }
    // Cancel: the running job is asked to stop at its next check (before its next command, at
    // once in a wait that checks); a question it waits on is answered Cancel and closed.
    // Called on the session's own thread.
    void requestCancel();
    // Ends the running job at once, as shutDown() does, but leaves the thread running so that
    // the job's end is heard as usual (kind Interrupted). Every later wait throws too: the
    // program is ending. Safe from any thread.
    void interrupt();
    // Ends the session at once: the running job's next wait throws JobInterrupted, so that it
    // unwinds and closes its files; its open question is answered Cancel; the port is closed
    // and the line thread ends. No job starts after it. Returns once all that is done.
    void shutDown();
    bool isShutDown() const { return shutDown_; }

    // The port's own work outside a job. Each request returns at once; the line thread does it
    // in the order asked, before any job started later, and its answer comes on the session's
    // own thread, unless receiver is gone by then. While a job runs they are refused (false,
    // and no answer). Nothing here waits for the line thread.
    using PortAnswer = std::function<void(const Result<void>&)>;
    // The address that opens from now on: a COM number through [Ports], or a device path.
    void setAddress(const PortAddress& address);
    // The address last set, as the session's own thread sees it.
    const PortAddress& address() const { return address_; }
    // Opens the chosen address again with the standing settings.
    bool reopen(QObject* receiver = nullptr, PortAnswer done = {});
    // done hears whether the port was open.
    bool closePort(QObject* receiver = nullptr, std::function<void(bool wasOpen)> done = {});
    // Tries whether port n (1 to 10) opens, as the start-up probe does, on a line of its own
    // beside this one and the other probes; that line's port is closed before the answer
    // comes. Probes of COM numbers that name one device go one after the other, so that no
    // two lines hold a device at once (a device server takes one client; a serial device has
    // its lock file). The answer's failure carries what the device told.
    bool probe(int n, QObject* receiver, PortAnswer done);
    // Lines that run a probe now.
    int probeLines() const { return int(probeLines_.size()); }
    // The device that opens for port n (1 to 10), or for the device path when one is set; also
    // while a job runs.
    QString deviceFor(int n) const;

    // Traces the line into trace from now on, ending an earlier trace; nullptr stops tracing.
    // Taken by the line thread at its next step: during a job, at the job's next wait.
    void setTrace(std::unique_ptr<WireTrace> trace);
    bool traced() const { return traced_; }

signals:
    void jobStarted();
    // What the running job reports besides the status line, as it reports it.
    void jobEvent(const zcv::JobEvent& event);
    // hint: what a front end adds after a failure of this kind (failureHint), or that a device
    // server ended the connection; empty after a success.
    void jobEnded(const zcv::JobOutcome& outcome, const QString& hint);

private:
    class Thread;
    struct Line;
    class Events;
    // A job whose typed result travels as std::any: run gives it and its outcome; a job that
    // did not return (the program ended) has the result made from its outcome.
    struct AnyJob
    {
        std::function<std::any(JobContext&, JobOutcome& outcome)> run;
        std::function<std::any(const JobOutcome& outcome)> unreturned;
    };

    bool startAny(AnyJob job, QObject* receiver, std::function<void(const std::any&)> done);
    // Run on the line thread.
    void runOnLine(quint64 answer, const AnyJob& job);
    void endLine(); // once its loop has ended
    // Back on the session's own thread once the job has returned.
    void finish(quint64 answer, const JobOutcome& outcome, const QString& hint,
                const std::any& value);
    // The answer of a port request, kept on the session's own thread until the line has done it.
    struct Answer
    {
        QPointer<QObject> receiver;
        bool hasReceiver = false; // a receiver was given; it may be gone by the answer
        std::function<void(const std::any&)> done;
    };
    // A probe that waits for its device to be free of another probe.
    struct WaitingProbe
    {
        quint64 answer;
        int n;
        QString device;
    };
    // Runs work on the line thread unless a job runs or the session ends; its value, or
    // interrupted if the program ended meanwhile, is answered to done.
    template <typename T>
    bool request(QObject* receiver, std::function<void(const T&)> done,
                 std::function<T(Line&)> work, T interrupted);
    quint64 expectAnswer(QObject* receiver, std::function<void(const std::any&)> done);
    void answer(quint64 id, const std::any& value);
    void startWaitingProbes();
    // Ends the line thread's loop once it is idle; ended runs on that thread at its very end.
    void endWhenIdle(std::function<void()> ended);
    static Result<void> probeOn(Line& line, int n);
    // The device of port n for an address: its path, or what COMn maps to.
    QString deviceAt(const PortAddress& address, int n) const;

    RunState& run_;
    SessionClock clock_;
    UserPrompts& front_; // on the session's own thread
    Mailbox frontMail_;  // runs what the line thread hands over on the session's own thread
    StatusLine status_;
    RelayedPrompts prompts_;
    std::unique_ptr<Events> events_;
    PortFactory makePort_;
    std::unique_ptr<Thread> thread_;
    Mailbox* lineMail_ = nullptr; // lives on the line thread: what is posted there runs there
    std::unique_ptr<Line> line_;  // made, used and destroyed on the line thread
    std::optional<JobContext> context_;
    std::mutex endMutex_;
    bool lineEnded_ = false;              // the line thread has put its objects away
    std::function<void()> whenLineEnded_; // under endMutex_
    PortAddress address_;                 // on the session's own thread
    PortAddress lineAddress_;             // the same, as the line thread has taken it
    bool running_ = false;                // on the session's own thread, as the rest below
    bool traced_ = false;
    std::atomic<bool> shutDown_ = false; // interrupt() asks from any thread
    // Port requests; on the session's own thread.
    quint64 nextAnswer_ = 0;
    std::map<quint64, Answer> answers_;
    std::map<quint64, std::unique_ptr<LineSession>> probeLines_; // by their answer
    std::deque<WaitingProbe> waitingProbes_;
    std::set<QString> probedDevices_; // held by a probe line now
};

template <typename R>
bool LineSession::start(std::function<R(JobContext&)> job, QObject* receiver,
                        std::function<void(const R&)> done)
{
    const auto outcomeOf = [](const R& result) {
        if constexpr (std::is_same_v<R, JobOutcome>) {
            return result;
        } else {
            return result.outcome();
        }
    };
    AnyJob any{[job = std::move(job), outcomeOf](JobContext& ctx, JobOutcome& outcome) {
                   R result = job(ctx);
                   outcome = outcomeOf(result);
                   return std::any(std::move(result));
               },
               [](const JobOutcome& outcome) { return std::any(R(outcome)); }};
    return startAny(std::move(any), receiver, [done = std::move(done)](const std::any& value) {
        if (done) {
            done(std::any_cast<const R&>(value));
        }
    });
}

template <typename T>
bool LineSession::request(QObject* receiver, std::function<void(const T&)> done,
                          std::function<T(Line&)> work, T interrupted)
{
    if (running_ || shutDown_ || clock_.shuttingDown()) {
        return false;
    }
    const quint64 id = expectAnswer(receiver, [done = std::move(done)](const std::any& value) {
        if (done) {
            done(std::any_cast<const T&>(value));
        }
    });
    lineMail_->post([this, id, work = std::move(work), interrupted = std::move(interrupted)] {
        std::any value = interrupted;
        try {
            value = work(*line_);
        } catch (const JobInterrupted&) {
            // The program is ending, and the work with it.
        }
        frontMail_.post([this, id, value = std::move(value)] { answer(id, value); });
    });
    return true;
}

} // namespace zcv
