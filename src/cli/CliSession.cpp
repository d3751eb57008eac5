#include "CliSession.h"

#include "ExitStatus.h"
#include "InterruptWatch.h"

#include "app/Locale.h"

namespace zcv::cli {

CliSession::CliSession(CliEnvironment& env)
    : env_(env), link_(port_, clock_, [this](int) { return device_; }), prompts_(env.console),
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
    if (!link_.openStanding()) {
        env_.console.error(QStringLiteral("zcv: %1").arg(link_.lastError()));
        return false;
    }
    return true;
}

int CliSession::runJob(const std::function<JobOutcome(JobContext&)>& job)
{
    InterruptWatch interrupts(clock_);
    int status = ExitJobFailed;
    try {
        status = job(context_).succeeded ? ExitSuccess : ExitJobFailed;
    } catch (const JobInterrupted&) {
        env_.console.error(QStringLiteral("zcv: interrupted"));
    }
    env_.console.clearProgress();
    return status;
}

} // namespace zcv::cli
