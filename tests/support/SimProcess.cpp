/*
 * Keeps one ProgramRun per start and takes the first line of standard output as the device path.
 * Stopping, signals and error output concern the newest run only.
 */
#include "SimProcess.h"

namespace zcv::test {

SimProcess::SimProcess(QStringList options) : options_(std::move(options)) {}

QString SimProcess::program()
{
    return QStringLiteral(ZCV_SIM_PATH);
}

bool SimProcess::start(int timeoutMs)
{
    devicePath_.clear();
    error_.clear();
    // An earlier run is not stopped here; to swap units, call stop() first.
    runs_.push_back(std::make_unique<ProgramRun>(program(), options_));
    ProgramRun& sim = *runs_.back();
    if (!sim.start()) {
        error_ = QStringLiteral("%1 did not start (see its output)").arg(program());
        return false;
    }
    // Output can arrive in pieces, so the newline shows that the whole path is there.
    if (!sim.waitForOutput(QStringLiteral("\n"), timeoutMs)) {
        error_ = QStringLiteral("%1 printed no device path (see its output)").arg(program());
        sim.stop();
        return false;
    }
    devicePath_ = sim.run().out.section(QLatin1Char('\n'), 0, 0).trimmed();
    return true;
}

void SimProcess::stop()
{
    if (!runs_.empty()) {
        runs_.back()->stop();
    }
}

void SimProcess::sendSignal(int signal)
{
    if (!runs_.empty()) {
        runs_.back()->sendSignal(signal);
    }
}

QString SimProcess::errorOutput() const
{
    return runs_.empty() ? QString() : runs_.back()->run().err;
}

} // namespace zcv::test
