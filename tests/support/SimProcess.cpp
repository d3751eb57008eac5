#include "SimProcess.h"

#include "StopProcess.h"

#include <QDeadlineTimer>

namespace zcv::test {

SimProcess::SimProcess(QStringList options) : options_(std::move(options)) {}

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::program()
{
    return QStringLiteral(ZCV_SIM_PATH);
}

bool SimProcess::start(int timeoutMs)
{
    devicePath_.clear();
    errors_.clear();
    process_.setProgram(program());
    process_.setArguments(options_);
    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program(), process_.errorString());
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        // Blocks until output comes, the process ends or the time is up.
        const bool more =
            !deadline.hasExpired() && process_.waitForReadyRead(int(deadline.remainingTime()));
        if (!more && !process_.canReadLine()) {
            error_ = QStringLiteral("%1 printed no device path: %2")
                         .arg(program(), errorOutput().trimmed());
            stop();
            return false;
        }
    }
    devicePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return true;
}

void SimProcess::stop()
{
    stopProcess(process_);
}

QString SimProcess::errorOutput()
{
    errors_ += process_.readAllStandardError();
    return QString::fromLocal8Bit(errors_);
}

} // namespace zcv::test
