#pragma once

#include "Console.h"
#include "ConsolePrompts.h"
#include "GlobalOptions.h"
#include "PortArgument.h"
#include "TerminalProgress.h"

#include "app/LineSession.h"

#include <memory>

namespace zcv::cli {

// What every subcommand gets: the console, the settings file beside the program and the
// options given in front of the subcommand. The port and clock are the real ones unless given
// (tests hand in doubles).
struct CliEnvironment
{
    Console& console;
    QString configPath;
    GlobalOptions options{};
    SerialPort* port = nullptr;
    Clock* clock = nullptr;
};

// The head of zcv's wire traces: the program, its version and when the trace began.
QString wireTraceTitle();

// A job's world in zcv: the line session on the real port and clock, no window, prompts on the
// console. Every text the job writes to the status line goes to standard output on a line of
// its own, and its progress to the progress line on a terminal.
class CliSession
{
public:
    explicit CliSession(CliEnvironment& env);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    LineSession& line() { return *line_; }
    JobContext& context() { return line_->context(); }
    SerialLink& link() { return line_->link(); }
    ConsolePrompts& prompts() { return prompts_; }
    RunState& runState() { return run_; }

    // Whether status texts are printed as they are written (by default they are). A job whose
    // standard output is a result of its own (the compare) prints that instead.
    void setStatusPrinted(bool printed) { statusPrinted_ = printed; }

    // Opens the chosen port with the standing settings, tracing the line when asked to; says
    // why and what to do on standard error when it does not open.
    bool openPort(const PortChoice& choice);
    // Starts the trace of the line into file; says why on standard error when it cannot.
    bool traceLine(const QString& file);

    // Runs the job, Ctrl+C interrupting it, and clears the progress line at its end. An
    // interrupted job says so on standard error.
    JobOutcome run(const LineSession::Job& job);
    // The exit status of an outcome: ExitSuccess when it succeeded, else ExitJobFailed, after
    // the hint of its kind on standard error.
    int finish(const JobOutcome& outcome);
    // Both: the job run, its outcome as the exit status.
    int runJob(const LineSession::Job& job) { return finish(run(job)); }

private:
    CliEnvironment& env_;
    std::unique_ptr<SerialPort> ownPort_;
    std::unique_ptr<Clock> ownClock_;
    Clock& clock_;
    bool statusPrinted_ = true;
    ConsolePrompts prompts_;
    RunState run_;
    std::unique_ptr<LineSession> line_;
    TerminalProgress progress_;
};

} // namespace zcv::cli
