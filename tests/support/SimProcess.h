#pragma once

#include "ProgramRun.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zcv::test {

// zcv-sim as a separate process on a pseudo-terminal, for tests through a real serial port.
// It is stopped when the object goes. When the test fails, every simulator it started shows
// its output and, when its options name one with --trace, its wire trace.
class SimProcess
{
public:
    explicit SimProcess(QStringList options = {});
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the simulator and reads the device path from its first line. False, with the
    // reason in error(), when it does not start or prints no path within timeoutMs.
    bool start(int timeoutMs = 10000);
    // Asks the simulator to quit and waits for it; kills it when it does not.
    void stop();
    // Sends the running simulator a signal: SIGUSR1 lets the reply held by --hold-reply go.
    void sendSignal(int signal);
    // The options of the next start.
    void setOptions(QStringList options) { options_ = std::move(options); }

    QString devicePath() const { return devicePath_; }
    QString error() const { return error_; }
    // What the simulator started last wrote to standard error so far.
    QString errorOutput() const;

    // The simulator binary beside the other programs of the build.
    static QString program();

private:
    QStringList options_;
    // Every start's run, so that a failure shows the units swapped out before it too.
    std::vector<std::unique_ptr<ProgramRun>> runs_;
    QString devicePath_;
    QString error_;
};

} // namespace zcv::test
