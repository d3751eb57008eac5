#include "LineSession.h"

#include "PortNaming.h"

namespace zcv {

// Hands what the running job reports on as the session's signals.
class LineSession::Events final : public JobEvents
{
public:
    explicit Events(LineSession& session) : session_(session) {}

    void progress(const JobProgress& p) override { emit session_.progress(p); }
    void progressDots(bool running) override { emit session_.progressDots(running); }
    void logFileChosen(const QString& path) override { emit session_.logFileChosen(path); }
    void flashStarted(const QString& file, const QString& version) override
    {
        emit session_.flashStarted(file, version);
    }
    void cancelWithdrawn() override { emit session_.cancelWithdrawn(); }
    void flashEnded() override { emit session_.flashEnded(); }

private:
    LineSession& session_;
};

LineSession::LineSession(SerialPort& device, Clock& clock, UserPrompts& prompts, RunState& run)
    : run_(run), traced_(device), link_(traced_, clock, [this](int n) { return namedDevice(n); }),
      events_(std::make_unique<Events>(*this)), context_{link_, status_, prompts, *events_, run_}
{
    context_.cancelRequested = [this] { return cancelRequested_; };
}

LineSession::~LineSession() = default;

QString LineSession::namedDevice(int n) const
{
    return devicePath_.isEmpty() ? deviceForComPort(n, run_.ConfigPath) : devicePath_;
}

void LineSession::setAddress(const PortAddress& address)
{
    devicePath_ = address.devicePath;
    if (!address.isPath()) {
        link_.setComPortNumber(address.comNumber);
    }
}

Result<void> LineSession::open(const PortAddress& address)
{
    setAddress(address);
    return link_.openStanding();
}

std::optional<JobOutcome> LineSession::runJob(const Job& job)
{
    if (running_) {
        return std::nullopt; // the port has one job at a time
    }
    running_ = true;
    cancelRequested_ = false;
    emit jobStarted();
    std::optional<JobOutcome> outcome;
    try {
        outcome = job(context_);
    } catch (const JobInterrupted&) {
        outcome = JobOutcome::failure(FailureKind::Interrupted, {});
    } catch (...) {
        // Not a job's way to end; the port is free again for whoever handles it.
        running_ = false;
        throw;
    }
    running_ = false;
    emit jobEnded(*outcome);
    return outcome;
}

} // namespace zcv
