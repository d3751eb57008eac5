#pragma once

#include "LineSession.h"

#include "link/SerialDevices.h"

#include <atomic>
#include <memory>
#include <optional>

namespace zcv {

// The real port of the programs: a serial device, or a device server at a network address.
LineSession::PortFactory realPortFactory();

// Traces the line into file from now on, the trace headed by title; the failure says why the
// file cannot be written.
Result<void> traceLineInto(LineSession& line, const QString& file, const QString& title);

// How one unit's line is reached.
struct UnitLine
{
    LineSession::PortFactory makePort{}; // the real port unless given
    Clock* clock = nullptr;              // a real clock of the run's own unless given
    // A session that a window keeps open on the unit's port: the jobs run there, as any job of
    // that window would.
    LineSession* shared = nullptr;
    QString configPath{}; // maps the COM numbers to devices on a session of the run's own
};

// One unit's line, and one job at a time on it with its typed result: the one way the window,
// zcv and each unit of a site run a job. It sets the line up (its session, its own or a
// window's, the port, the clock, the trace), and once a port is chosen, each job opens it with
// the standing settings as its first step, so that a slow open (a device server that does not
// answer) ends as the job does. A port that does not open ends the job PortFailed, with what to
// do as its text.
class UnitRun final
{
public:
    UnitRun(const UnitLine& line, UserPrompts& prompts);
    ~UnitRun();
    UnitRun(const UnitRun&) = delete;
    UnitRun& operator=(const UnitRun&) = delete;

    LineSession& session() { return *session_; }
    RunState& runState() { return session_->runState(); }

    // The port that each job opens first. On a window's session the port stays the window's
    // choice (address names the same device). devices, when given, lets the advice after a
    // failed open name the devices present; it is asked on the line thread.
    void openFirst(const PortAddress& address, const SerialDeviceListing* devices = nullptr);
    // Traces the line into file; the failure names the file.
    Result<void> trace(const QString& file, const QString& title);

    // Starts the job unless one runs on the line already (false then); done hears its result
    // on receiver's thread once it has ended. R is JobOutcome or a JobResult of the job's own.
    template <typename R>
    bool start(std::function<R(JobContext&)> job, QObject* receiver = nullptr,
               std::function<void(const R&)> done = {});
    // Ctrl+C, or Esc: the running job stops as Cancel stops it, unless it is still opening its
    // port, which looks for no Cancel: then it ends as at the program's end.
    void stop(bool asCancel);
    // The last job ended because its port did not open.
    bool portFailed() const { return portFailed_; }

private:
    // The job with the port's open before it, when a port was chosen.
    template <typename R> std::function<R(JobContext&)> opening(std::function<R(JobContext&)> job);
    // Opens the chosen port; the advice after a failure, if it does not open.
    std::optional<QString> openPort(JobContext& ctx);

    std::unique_ptr<Clock> ownClock_;
    RunState ownRun_;
    std::unique_ptr<LineSession> own_;
    LineSession* session_ = nullptr;
    std::optional<PortAddress> opensFirst_;
    QString device_; // what the chosen port names, for the advice
    const SerialDeviceListing* devices_ = nullptr;
    std::atomic<bool> opening_ = false; // the job's open runs
    bool portFailed_ = false;           // written by the job, read once it has ended
};

template <typename R>
std::function<R(JobContext&)> UnitRun::opening(std::function<R(JobContext&)> job)
{
    if (!opensFirst_) {
        return job;
    }
    return [this, job = std::move(job)](JobContext& ctx) -> R {
        if (const std::optional<QString> advice = openPort(ctx)) {
            return R(JobOutcome::failure(FailureKind::PortFailed, *advice));
        }
        return job(ctx);
    };
}

template <typename R>
bool UnitRun::start(std::function<R(JobContext&)> job, QObject* receiver,
                    std::function<void(const R&)> done)
{
    if (session_->running()) {
        return false;
    }
    portFailed_ = false;
    return session_->start<R>(opening<R>(std::move(job)), receiver, std::move(done));
}

} // namespace zcv
