#pragma once

#include "JobContext.h"
#include "PortAddress.h"

#include "link/TracedPort.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zcv {

// The one line to the controller that a front end works with, the window and zcv alike. It
// makes the port from an address, traces it when asked, owns the link and the status line, and
// runs one job at a time. It announces each job's start and end, its progress and its own
// events as signals; a front end listens and shows them its own way.
class LineSession final : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<JobOutcome(JobContext&)>;

    // device is the serial port every address is opened on: the real one in the programs, a
    // double in tests. run.ConfigPath maps COM numbers to devices, read at each open.
    LineSession(SerialPort& device, Clock& clock, UserPrompts& prompts, RunState& run);
    ~LineSession() override;

    SerialLink& link() { return link_; }
    StatusLine& status() { return status_; }
    Clock& clock() { return link_.clock(); }
    RunState& runState() { return run_; }
    // The context the jobs run in, also for handlers that only ask the user something.
    JobContext& context() { return context_; }

    // The address that opens from now on: a COM number through [Ports], or a device path.
    void setAddress(const PortAddress& address);
    // Opens the address with the standing settings. On failure openFailure() tells more than
    // the failure's text: whose the device is, what the system said.
    Result<void> open(const PortAddress& address);
    OpenFailure openFailure() const { return traced_.openFailure(); }
    // The device that opens for port n (1 to 10), or for the device path when one is set.
    QString deviceFor(int n) const { return link_.deviceFor(n); }

    // Traces the line into trace from now on, ending an earlier trace; nullptr stops tracing.
    void setTrace(std::unique_ptr<WireTrace> trace) { traced_.setTrace(std::move(trace)); }
    bool traced() const { return traced_.trace() != nullptr; }

    bool running() const { return running_; }
    // Runs the job unless one runs already (nothing then). A job that a shutting-down clock
    // interrupts unwinds, closing its files, and ends as Interrupted.
    std::optional<JobOutcome> runJob(const Job& job);
    // The upgrade's Cancel: the running job is asked to stop.
    void requestCancel() { cancelRequested_ = true; }

signals:
    void jobStarted();
    void jobEnded(const JobOutcome& outcome);
    // The events of JobEvents, as the running job reports them.
    void progress(const JobProgress& progress);
    void progressDots(bool running);
    void logFileChosen(const QString& path);
    void flashStarted(const QString& file, const QString& version);
    void cancelWithdrawn();
    void flashEnded();

private:
    class Events;

    QString namedDevice(int n) const;

    RunState& run_;
    TracedPort traced_;  // passes calls on unless a trace is set
    QString devicePath_; // the address's device path, when it has one
    SerialLink link_;
    StatusLine status_;
    std::unique_ptr<Events> events_;
    JobContext context_;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace zcv
