#pragma once

#include "Console.h"
#include "ConsolePrompts.h"
#include "GlobalOptions.h"
#include "PortArgument.h"
#include "TerminalProgress.h"

#include "app/Mailbox.h"
#include "app/UnitRun.h"
#include "link/QtSerialDevices.h"

#include <memory>
#include <optional>

namespace zcv::cli {

// What every subcommand gets: the console, the settings file beside the program and the
// options given in front of the subcommand. The port and clock are the real ones unless given
// (tests hand in doubles).
struct CliEnvironment
{
    Console& console;
    QString configPath;
    GlobalOptions options{};
    LineSession::PortFactory makePort{};
    Clock* clock = nullptr;
};

// The head of zcv's wire traces: the program, its version and when the trace began.
QString wireTraceTitle();

// Runs the event loop of zcv's main thread until start's work calls its ended, Ctrl+C calling
// onCtrlC meanwhile (a second one ends zcv at once). False when start did not start it.
bool runUntilEnded(const std::function<bool(std::function<void()> ended)>& start,
                   const std::function<void()>& onCtrlC);

// A job's world in zcv: a unit's run on the real port and clock, no window, prompts on the
// console. The job runs on the session's line thread while the main thread waits for its end
// in its event loop, printing what the job reports: every text the job writes to the status
// line goes to standard output on a line of its own, and its progress to the progress line on
// a terminal.
class CliSession
{
public:
    explicit CliSession(CliEnvironment& env);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    LineSession& line() { return unit_->session(); }
    ConsolePrompts& prompts() { return prompts_; }
    RunState& runState() { return unit_->runState(); }

    // Whether status texts are printed as they are written (by default they are). A job whose
    // standard output is a result of its own (the compare) prints that instead. Called from
    // the job's thread, it holds from the texts the job writes after it on.
    void setStatusPrinted(bool printed);
    // Whether Ctrl+C stops the job as the window's Cancel does (a backup, restore, compare or
    // download, which then end "... cancelled"), or interrupts it as the program's end does.
    // A second Ctrl+C ends zcv at once either way.
    void setCtrlCCancels(bool cancels) { ctrlCCancels_ = cancels; }

    // The port that each job opens with the standing settings as its first step, so that
    // Ctrl+C ends a slow open (a device server that does not answer) at once, as it ends the
    // job. Traces the line when asked to; false after saying why the trace cannot be written.
    // A port that does not open ends the job PortFailed, after saying why and what to do on
    // standard error (portFailed() then holds).
    bool openPort(const PortChoice& choice);
    // The last job ended because its port did not open; that has been said.
    bool portFailed() const { return unit_->portFailed(); }

    // Runs the job, Ctrl+C interrupting it, and clears the progress line at its end. An
    // interrupted job says so on standard error. R is JobOutcome or the job's JobResult.
    template <typename R> R run(std::function<R(JobContext&)> job);
    JobOutcome run(const LineSession::Job& job) { return run<JobOutcome>(job); }
    // The exit status of an outcome: ExitSuccess when it succeeded, else ExitJobFailed, after
    // the hint of its kind on standard error.
    int finish(const JobOutcome& outcome);
    // Both: the job run, its outcome as the exit status.
    int runJob(const LineSession::Job& job) { return finish(run(job)); }

private:
    void ended(const JobOutcome& outcome);
    JobOutcome notStarted() const;

    CliEnvironment& env_;
    bool statusPrinted_ = true; // on the main thread
    bool ctrlCCancels_ = false;
    bool ctrlC_ = false;              // the running job was stopped by Ctrl+C
    std::optional<QString> lastHint_; // of the job that ended last
    ConsolePrompts prompts_;
    QtSerialDevices devices_;
    QObject receiver_; // the main thread's end of the session's signals
    Mailbox mainMail_; // what the job hands the main thread
    std::unique_ptr<UnitRun> unit_;
    TerminalProgress progress_;
};

template <typename R> R CliSession::run(std::function<R(JobContext&)> job)
{
    std::optional<R> result;
    ctrlC_ = false;
    const bool started = runUntilEnded(
        [&](std::function<void()> over) {
            return unit_->start<R>(std::move(job), &receiver_, [&result, over](const R& r) {
                result = r;
                over();
            });
        },
        [this] {
            ctrlC_ = true;
            unit_->stop(ctrlCCancels_);
        });
    if (!started || !result) {
        return R(notStarted());
    }
    if constexpr (std::is_same_v<R, JobOutcome>) {
        ended(*result);
    } else {
        ended(result->outcome());
    }
    return *result;
}

} // namespace zcv::cli
