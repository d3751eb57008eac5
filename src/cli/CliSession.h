#pragma once

#include "Console.h"
#include "ConsolePrompts.h"
#include "GlobalOptions.h"
#include "PortArgument.h"
#include "TerminalProgress.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "link/TracedPort.h"

#include <functional>

namespace zcv::cli {

// What every subcommand gets: the console, the settings file beside the program and the
// options given in front of the subcommand.
struct CliEnvironment
{
    Console& console;
    QString configPath;
    GlobalOptions options{};
};

// The head of zcv's wire traces: the program, its version and when the trace began.
QString wireTraceTitle();

// What zcv adds when a job's requests went unanswered.
inline constexpr char NoAnswerHint[] =
    "zcv: the controller did not answer. Check the cable and the serial adapter, and that the "
    "controller shows its Start page.";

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

    // Opens the chosen port with the standing settings, tracing the line when asked to; says
    // why and what to do on standard error when it does not open.
    bool openPort(const PortChoice& choice);

    // Runs the job and turns its outcome into the exit status: ExitSuccess when it succeeded,
    // else ExitJobFailed (also when the job is interrupted).
    int runJob(const std::function<JobOutcome(JobContext&)>& job);

private:
    // Starts the trace of the line into file; says why on standard error when it cannot.
    bool traceLine(const QString& file);

    CliEnvironment& env_;
    QtSerialPort port_;
    TracedPort tracedPort_{port_}; // passes calls on unless a trace is asked for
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
