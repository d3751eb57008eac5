#pragma once

#include "Console.h"
#include "ConsolePrompts.h"
#include "PortArgument.h"
#include "TerminalProgress.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"

#include <functional>

namespace zcv::cli {

// What every subcommand gets: the console and the settings file beside the program.
struct CliEnvironment
{
    Console& console;
    QString configPath;
};

// A job's world in zcv: the real port and clock, no window, prompts on the console. Every text
// the job writes to the status line goes to standard output on a line of its own.
class CliSession
{
public:
    explicit CliSession(CliEnvironment& env);

    JobContext& context() { return context_; }
    SerialLink& link() { return link_; }
    ConsolePrompts& prompts() { return prompts_; }
    RunState& run() { return run_; }

    // Whether status texts are printed as they are written (by default they are). A job whose
    // standard output is a result of its own (the compare) prints that instead.
    void setStatusPrinted(bool printed) { statusPrinted_ = printed; }

    // Opens the chosen port with the standing settings; says why on standard error when not.
    bool openPort(const PortChoice& choice);

    // Runs the job and turns its outcome into the exit status: ExitSuccess when it succeeded,
    // else ExitJobFailed (also when the job is interrupted).
    int runJob(const std::function<JobOutcome(JobContext&)>& job);

private:
    CliEnvironment& env_;
    QtSerialPort port_;
    EventLoopClock clock_;
    QString device_; // the port's device while one is chosen
    bool statusPrinted_ = true;
    SerialLink link_;
    StatusLine status_;
    ConsolePrompts prompts_;
    RunState run_;
    TerminalProgress progress_;
    JobContext context_;
};

} // namespace zcv::cli
