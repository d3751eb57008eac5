#include "CliSession.h"

#include "ExitStatus.h"
#include "InterruptWatch.h"

#include "app/Locale.h"
#include "app/PortAdvice.h"
#include "link/AddressedPort.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialDevices.h"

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
    : env_(env), clock_(clockOf(env, ownClock_)), prompts_(env.console),
      progress_(env.console, clock_)
{
    run_.ConfigPath = env.configPath;
    run_.DecimalComma = usesDecimalComma(QLocale());
    if (!env.port) {
        ownPort_ = std::make_unique<AddressedPort>(clock_);
    }
    line_ = std::make_unique<LineSession>(env.port ? *env.port : *ownPort_, clock_, prompts_, run_);
    QObject::connect(&line_->status(), &StatusLine::written, [this](const QString& text) {
        // Clearing the status line is no news for the reader.
        if (statusPrinted_ && !text.isEmpty()) {
            env_.console.print(text);
        }
    });
    QObject::connect(line_.get(), &LineSession::progress,
                     [this](const JobProgress& p) { progress_.progress(p); });
}

CliSession::~CliSession() = default;

bool CliSession::openPort(const PortChoice& choice)
{
    const QString traceFile =
        choice.traceFile.isEmpty() ? env_.options.traceFile : choice.traceFile;
    if (!traceFile.isEmpty() && !traceLine(traceFile)) {
        return false;
    }
    if (!line_->open(choice.address())) {
        const QtSerialDevices devices;
        env_.console.error(
            QStringLiteral("zcv: %1").arg(adviseOnOpenFailure(line_->openFailure(), &devices)
                                              .text(choice.address().device(env_.configPath))));
        return false;
    }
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

JobOutcome CliSession::run(const LineSession::Job& job)
{
    InterruptWatch interrupts(clock_);
    // zcv runs one job at a time on a session of its own, so its line is always free for the
    // next: a job refused there would be a fault of zcv's, ended as a port that takes no job.
    const JobOutcome outcome = line_->runJob(job).value_or(
        JobOutcome::failure(FailureKind::PortFailed, QStringLiteral("the line runs a job")));
    if (outcome.kind() == FailureKind::Interrupted) {
        env_.console.error(QStringLiteral("zcv: interrupted"));
    }
    env_.console.clearProgress();
    return outcome;
}

int CliSession::finish(const JobOutcome& outcome)
{
    if (outcome.succeeded()) {
        return ExitSuccess;
    }
    const QString lost = lostConnectionHint(line_->link().port());
    QString hint = lost.isEmpty() ? failureHint(outcome) : lost;
    if (!hint.isEmpty()) {
        // After "zcv: " a message goes on in lower case, as the others do.
        hint[0] = hint[0].toLower();
        env_.console.error(QStringLiteral("zcv: %1").arg(hint));
    }
    return ExitJobFailed;
}

} // namespace zcv::cli
