#include "CliSession.h"

#include "ExitStatus.h"
#include "InterruptWatch.h"

#include "app/Locale.h"
#include "app/PortAdvice.h"
#include "app/RunState.h"
#include "link/QtSerialDevices.h"

#include <QDateTime>

namespace zcv::cli {

CliSession::CliSession(CliEnvironment& env)
    : env_(env), link_(tracedPort_, clock_, [this](int) { return device_; }), prompts_(env.console),
      progress_(env.console, clock_), context_{link_, status_, prompts_, progress_, run_}
{
    run_.ConfigPath = env.configPath;
    run_.DecimalComma = usesDecimalComma(QLocale());
    QObject::connect(&status_, &StatusLine::written, [this](const QString& text) {
        // Clearing the status line is no news for the reader.
        if (statusPrinted_ && !text.isEmpty()) {
            env_.console.print(text);
        }
    });
}

bool CliSession::openPort(const PortChoice& choice)
{
    device_ = deviceOf(choice, env_.configPath);
    link_.setComPortNumber(choice.number > 0 ? choice.number : 1);
    const QString traceFile =
        choice.traceFile.isEmpty() ? env_.options.traceFile : choice.traceFile;
    if (!traceFile.isEmpty() && !traceLine(traceFile)) {
        return false;
    }
    if (!link_.openStanding()) {
        const QtSerialDevices devices;
        env_.console.error(QStringLiteral("zcv: %1").arg(
            adviseOnOpenFailure(tracedPort_.openFailure(), &devices).text(device_)));
        return false;
    }
    return true;
}

bool CliSession::traceLine(const QString& file)
{
    auto trace = std::make_unique<WireTrace>(file, wireTraceTitle());
    if (!trace->begin()) {
        env_.console.error(
            QStringLiteral("zcv: cannot write the trace %1: %2").arg(file, trace->error()));
        return false;
    }
    tracedPort_.setTrace(std::move(trace));
    return true;
}

QString wireTraceTitle()
{
    return QStringLiteral("zcv %1, begun %2")
        .arg(QLatin1String(AppVersionText),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

int CliSession::runJob(const std::function<JobOutcome(JobContext&)>& job)
{
    InterruptWatch interrupts(clock_);
    const qint64 writtenBefore = tracedPort_.bytesWritten();
    const qint64 readBefore = tracedPort_.bytesRead();
    int status = ExitJobFailed;
    try {
        status = job(context_).succeeded ? ExitSuccess : ExitJobFailed;
    } catch (const JobInterrupted&) {
        env_.console.error(QStringLiteral("zcv: interrupted"));
        env_.console.clearProgress();
        return status;
    }
    env_.console.clearProgress();
    // Asked, and not a word back: the port opened, so the unit is not at the other end of it
    // or not listening.
    if (status != ExitSuccess && tracedPort_.bytesWritten() > writtenBefore &&
        tracedPort_.bytesRead() == readBefore) {
        env_.console.error(QString::fromLatin1(NoAnswerHint));
    }
    return status;
}

} // namespace zcv::cli
