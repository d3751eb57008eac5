/*
 * Sets up the line of one unit and opens its port as part of each job. The constructor either
 * borrows a shared session or builds its own with a clock and run state; openFirst then stores the
 * port, and openPort runs inside the job before its own work. opening_ is set around the open so
 * that stop, called meanwhile, can choose how to end the job.
 */
#include "UnitRun.h"

#include "Locale.h"
#include "PortAdvice.h"

#include "link/AddressedPort.h"
#include "link/EventLoopClock.h"
#include "link/WireTrace.h"

namespace zcv {

LineSession::PortFactory realPortFactory()
{
    return [](Clock& clock) { return std::make_unique<AddressedPort>(clock); };
}

Result<void> traceLineInto(LineSession& line, const QString& file, const QString& title)
{
    auto trace = std::make_unique<WireTrace>(file, title);
    // The trace is attached only after begin succeeds, so a failure leaves the line as it was.
    if (const Result<void> begun = trace->begin(); !begun) {
        return begun;
    }
    line.setTrace(std::move(trace));
    return {};
}

Result<void> UnitRun::trace(const QString& file, const QString& title)
{
    if (const Result<void> traced = traceLineInto(*session_, file, title); !traced) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("cannot write the trace %1: %2").arg(file, traced.text())};
    }
    return {};
}

UnitRun::UnitRun(const UnitLine& line, UserPrompts& prompts)
{
    // own_ stays null on a shared session, which is how openFirst knows to leave the window's
    // address alone; the clock, port factory and config path in line go unused.
    if (line.shared) {
        session_ = line.shared;
        return;
    }
    Clock* clock = line.clock;
    if (!clock) {
        ownClock_ = std::make_unique<EventLoopClock>();
        clock = ownClock_.get();
    }
    ownRun_.ConfigPath = line.configPath;
    ownRun_.DecimalComma = usesDecimalComma(QLocale());
    own_ = std::make_unique<LineSession>(line.makePort ? line.makePort : realPortFactory(), *clock,
                                         prompts, ownRun_);
    session_ = own_.get();
}

// The session ends its job at once and waits for its thread before the clock goes.
UnitRun::~UnitRun() = default;

void UnitRun::openFirst(const PortAddress& address, const SerialDeviceListing* devices)
{
    if (own_) {
        own_->setAddress(address);
    }
    opensFirst_ = address;
    device_ = address.device(session_->runState().ConfigPath);
    devices_ = devices;
}

std::optional<QString> UnitRun::openPort(JobContext& ctx)
{
    opening_ = true;
    const Result<void> opened = ctx.link.openStanding();
    opening_ = false;
    if (opened) {
        return std::nullopt;
    }
    if (ctx.clock().shuttingDown()) {
        // The program ends (Ctrl+C): a network port gives its open up, and the job ends as at
        // any other wait, not as a port that failed.
        throw JobInterrupted();
    }
    portFailed_ = true;
    // A failure without port details becomes Other with its plain text, so advice can still be
    // built.
    const OpenFailure failure =
        opened.failure().port.value_or(OpenFailure{OpenFailure::Other, opened.text()});
    return adviseOnOpenFailure(failure, devices_).text(device_);
}

void UnitRun::stop(bool asCancel)
{
    if (asCancel && !opening_) {
        session_->requestCancel();
    } else {
        session_->interrupt();
    }
}

} // namespace zcv
