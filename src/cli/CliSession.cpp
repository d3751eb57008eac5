#include "CliSession.h"

#include "ExitStatus.h"
#include "InterruptWatch.h"

#include "app/PortAdvice.h"

#include <QDateTime>
#include <QEventLoop>

namespace zcv::cli {

CliSession::CliSession(CliEnvironment& env)
    : env_(env), prompts_(env.console), progress_(env.console)
{
    unit_ = std::make_unique<UnitRun>(UnitLine{env.makePort, env.clock, nullptr, env.configPath},
                                      prompts_);
    QObject::connect(&line().status(), &StatusLine::written, &receiver_,
                     [this](const QString& text) {
                         // Clearing the status line is no news for the reader.
                         if (statusPrinted_ && !text.isEmpty()) {
                             env_.console.print(text);
                         }
                     });
    QObject::connect(&line(), &LineSession::jobEnded, &receiver_,
                     [this](const JobOutcome&, const QString& hint) { lastHint_ = hint; });
    QObject::connect(&line(), &LineSession::jobEvent, &receiver_, [this](const JobEvent& e) {
        if (const JobProgress* p = e.as<JobProgress>()) {
            progress_.progress(*p, e.atMs() >= 0 ? e.atMs() : line().clock().nowMs());
        }
    });
}

CliSession::~CliSession() = default;

void CliSession::setStatusPrinted(bool printed)
{
    // Handed to the main thread behind the texts the job wrote before.
    mainMail_.post([this, printed] { statusPrinted_ = printed; });
}

bool CliSession::openPort(const PortChoice& choice)
{
    const QString traceFile =
        choice.traceFile.isEmpty() ? env_.options.traceFile : choice.traceFile;
    if (!traceFile.isEmpty()) {
        if (const Result<void> traced = unit_->trace(traceFile, wireTraceTitle()); !traced) {
            env_.console.error(QStringLiteral("zcv: %1").arg(traced.text()));
            return false;
        }
    }
    unit_->openFirst(choice.address(), &devices_);
    return true;
}

QString wireTraceTitle()
{
    return QStringLiteral("zcv %1, begun %2")
        .arg(QLatin1String(AppVersionText),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

bool runUntilEnded(const std::function<bool(std::function<void()> ended)>& start,
                   const std::function<void()>& onCtrlC)
{
    QEventLoop loop;
    bool over = false;
    const InterruptWatch interrupts(onCtrlC);
    if (!start([&] {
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
    if (unit_->portFailed()) {
        env_.console.error(QStringLiteral("zcv: %1").arg(outcome.text())); // what to do
        lastHint_ = QString();                                             // said in full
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
