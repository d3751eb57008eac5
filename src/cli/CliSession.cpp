#include "CliSession.h"

#include "ExitStatus.h"
#include "InterruptWatch.h"

#include "app/Locale.h"
#include "app/PortAdvice.h"
#include "link/AddressedPort.h"
#include "link/EventLoopClock.h"

#include "link/QtSerialDevices.h"
#include <QEventLoop>

#include <QDateTime>

namespace zcv::cli {
namespace {

Clock& clockOf(const CliEnvironment& env, std::unique_ptr<Clock>& own)
{
    if (env.clock) {
        return *env.clock;
    }
    own = std::make_unique<EventLoopClock>();
    return *own;
}

} // namespace

CliSession::CliSession(CliEnvironment& env)
    : env_(env), clock_(clockOf(env, ownClock_)), prompts_(env.console), progress_(env.console)
{
    run_.ConfigPath = env.configPath;
    run_.DecimalComma = usesDecimalComma(QLocale());
    LineSession::PortFactory makePort = env.makePort;
    if (!makePort) {
        makePort = [](Clock& clock) { return std::make_unique<AddressedPort>(clock); };
    }
    line_ = std::make_unique<LineSession>(std::move(makePort), clock_, prompts_, run_);
    QObject::connect(&line_->status(), &StatusLine::written, &receiver_,
                     [this](const QString& text) {
                         // Clearing the status line is no news for the reader.
                         if (statusPrinted_ && !text.isEmpty()) {
                             env_.console.print(text);
                         }
                     });
    QObject::connect(line_.get(), &LineSession::jobEnded, &receiver_,
                     [this](const JobOutcome&, const QString& hint) { lastHint_ = hint; });
    QObject::connect(line_.get(), &LineSession::jobEvent, &receiver_, [this](const JobEvent& e) {
        if (const JobProgress* p = e.as<JobProgress>()) {
            progress_.progress(*p, e.atMs() >= 0 ? e.atMs() : clock_.nowMs());
        }
    });
}

CliSession::~CliSession() = default;

void CliSession::setStatusPrinted(bool printed)
{
    // Queued from the job's thread, behind the texts it wrote before.
    QMetaObject::invokeMethod(&receiver_, [this, printed] { statusPrinted_ = printed; });
}

bool CliSession::openPort(const PortChoice& choice)
{
    const QString traceFile =
        choice.traceFile.isEmpty() ? env_.options.traceFile : choice.traceFile;
    if (!traceFile.isEmpty() && !traceLine(traceFile)) {
        return false;
    }
    line_->setAddress(choice.address());
    device_ = choice.address().device(env_.configPath);
    opensPort_ = true;
    return true;
}

bool CliSession::traceLine(const QString& file)
{
    auto trace = std::make_unique<WireTrace>(file, wireTraceTitle());
    if (const Result<void> begun = trace->begin(); !begun) {
        env_.console.error(
            QStringLiteral("zcv: cannot write the trace %1: %2").arg(file, begun.text()));
        return false;
    }
    line_->setTrace(std::move(trace));
    return true;
}

QString wireTraceTitle()
{
    return QStringLiteral("zcv %1, begun %2")
        .arg(QLatin1String(AppVersionText),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

bool CliSession::runUntilEnd(
    const std::function<bool(QObject& receiver, std::function<void()> ended)>& start)
{
    QEventLoop loop;
    bool over = false;
    ctrlC_ = false;
    InterruptWatch interrupts([this] {
        ctrlC_ = true;
        // An open that waits for a device server checks no Cancel: it ends as at the program's end.
        if (ctrlCCancels_ && !opening_) {
            line_->requestCancel();
        } else {
            line_->interrupt();
        }
    });
    if (!start(receiver_, [&] {
            over = true;
            loop.quit();
        })) {
        return false;
    }
    if (!over) {
        loop.exec();
    }
    return true;
}

JobOutcome CliSession::notStarted() const
{
    // zcv runs one job at a time on a session of its own, so its line is always free for the
    // next: a job refused there would be a fault of zcv's, ended as a port in use.
    return JobOutcome::failure(FailureKind::InUse, QStringLiteral("the line runs a job"));
}

void CliSession::ended(const JobOutcome& outcome)
{
    if (portFailed_) {
        const QtSerialDevices devices;
        const OpenFailure failure =
            portFailed_->port.value_or(OpenFailure{OpenFailure::Other, portFailed_->text});
        env_.console.error(
            QStringLiteral("zcv: %1").arg(adviseOnOpenFailure(failure, &devices).text(device_)));
        lastHint_ = QString(); // said in full
    }
    if (outcome.kind() == FailureKind::Interrupted ||
        (ctrlC_ && outcome.kind() == FailureKind::Cancelled)) {
        env_.console.error(QStringLiteral("zcv: interrupted"));
    }
    env_.console.clearProgress();
}

int CliSession::finish(const JobOutcome& outcome)
{
    if (outcome.succeeded()) {
        return ExitSuccess;
    }
    QString hint = lastHint_ ? *lastHint_ : failureHint(outcome);
    if (!hint.isEmpty()) {
        // After "zcv: " a message goes on in lower case, as the others do.
        hint[0] = hint[0].toLower();
        env_.console.error(QStringLiteral("zcv: %1").arg(hint));
    }
    return ExitJobFailed;
}

} // namespace zcv::cli
