#pragma once

#include "Console.h"
#include "ConsolePrompts.h"
#include "GlobalOptions.h"
#include "PortArgument.h"
#include "TerminalProgress.h"

#include "app/LineSession.h"

#include <atomic>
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

// A job's world in zcv: the line session on the real port and clock, no window, prompts on the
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

    LineSession& line() { return *line_; }
    ConsolePrompts& prompts() { return prompts_; }
    RunState& runState() { return run_; }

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
    bool portFailed() const { return portFailed_.has_value(); }
    // Starts the trace of the line into file; says why on standard error when it cannot.
    bool traceLine(const QString& file);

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
    // The job with the port's open before it, when a port was chosen.
    template <typename R> std::function<R(JobContext&)> opening(std::function<R(JobContext&)> job);
    // Starts the job and waits for its end in the event loop; false when it did not start.
    bool
    runUntilEnd(const std::function<bool(QObject& receiver, std::function<void()> ended)>& start);
    void ended(const JobOutcome& outcome);
    JobOutcome notStarted() const;

    CliEnvironment& env_;
    std::unique_ptr<Clock> ownClock_;
    Clock& clock_;
    bool statusPrinted_ = true; // on the main thread
    bool ctrlCCancels_ = false;
    bool ctrlC_ = false;                // the running job was stopped by Ctrl+C
    bool opensPort_ = false;            // each job opens the chosen port first
    QString device_;                    // what the chosen port names
    std::atomic<bool> opening_ = false; // the job's open runs
    std::optional<Failure> portFailed_; // written by the job, read once it has ended
    std::optional<QString> lastHint_;   // of the job that ended last
    ConsolePrompts prompts_;
    RunState run_;
    QObject receiver_; // the main thread's end of the session's signals
    std::unique_ptr<LineSession> line_;
    TerminalProgress progress_;
};

template <typename R>
std::function<R(JobContext&)> CliSession::opening(std::function<R(JobContext&)> job)
{
    if (!opensPort_) {
        return job;
    }
    return [this, job = std::move(job)](JobContext& ctx) -> R {
        opening_ = true;
        const Result<void> opened = ctx.link.openStanding();
        opening_ = false;
        if (!opened) {
            portFailed_ = opened.failure();
            return R(JobOutcome::failure(FailureKind::PortFailed, opened.text()));
        }
        return job(ctx);
    };
}

template <typename R> R CliSession::run(std::function<R(JobContext&)> job)
{
    std::optional<R> result;
    portFailed_.reset();
    job = opening<R>(std::move(job));
    const bool started = runUntilEnd([&](QObject& receiver, std::function<void()> ended) {
        return line_->start<R>(std::move(job), &receiver, [&result, ended](const R& r) {
            result = r;
            ended();
        });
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
