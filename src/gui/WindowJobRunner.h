#pragma once

#include "PageControl.h"

#include "JobProgressShown.h"

#include "app/UnitRun.h"

#include <QObject>

#include <functional>

class QAbstractButton;
class QProgressBar;
class QTimer;

namespace zcv::gui {

// The jobs of the window, for the rules of what the window allows while each runs.
enum class JobKind { Backup, Restore, MixLog, Upgrade, RecipeReport, SystemReport, Compare };

// The window's side of the line session, the one way a window job is started: run() hands the
// job to the session's thread as the window's unit run, on the port as it stands, and returns
// at once; the window's thread only hears what the
// session announces. It shows the progress bar and the status line's dots itself; pages hear
// the job's other events through jobEvent() and take what they show. While a job runs, the
// page control follows that job's rules, and whoever owns a control that starts a job or
// touches the port switches it off on runningChanged(). After a failed job whose kind has a
// hint, a message box gives it. A job that another window runs on the session (a site run's
// unit on this port) counts as running too.
class WindowJobRunner final : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        PageControl& pages;
        QTimer& dotsTimer;
        QProgressBar& progressBar;
        QAbstractButton& cancelButton; // beside the progress bar
    };

    WindowJobRunner(LineSession& session, UserPrompts& prompts, const Controls& controls,
                    QObject* parent = nullptr);

    bool running() const { return unit_.session().running(); }
    // A job runs, or the port's answer is still to come (the probes at start-up, an open of the
    // chosen port): the controls that start a job are off.
    bool busy() const { return running() || portPending_; }
    void setPortPending(bool pending);
    LineSession& session() { return unit_.session(); }
    // Starts the job unless one runs already (false then). done hears its result on the
    // window's thread once it has ended and the window is free again. R is JobOutcome or the
    // job's JobResult.
    template <typename R>
    bool run(JobKind kind, std::function<R(JobContext&)> job,
             std::function<void(const R&)> done = {})
    {
        if (running()) {
            return false;
        }
        kind_ = kind;
        own_ = true;
        const bool started = unit_.start<R>(std::move(job), this, std::move(done));
        own_ = own_ && started;
        return started;
    }
    bool run(JobKind kind, const LineSession::Job& job,
             std::function<void(const JobOutcome&)> done = {})
    {
        return run<JobOutcome>(kind, job, std::move(done));
    }
    // The upgrade's Cancel: the running job is asked to stop.
    void requestCancel() { session().requestCancel(); }
    // The Cancel beside the progress bar, and Esc: stops a backup, restore, compare or mix log
    // download (the upgrade has its own Cancel). Nothing for any other job.
    void cancel();
    // While the controller is flashed, the pages whose jobs use the port cannot be selected.
    void setFlashTabsEnabled(bool enabled);

signals:
    // The window became busy (true: a job started, or the port's answer is awaited) or free.
    void runningChanged(bool busy);
    // What the running job reports besides its progress.
    void jobEvent(const zcv::JobEvent& event);

private:
    // The page rules of a job's whole run: the restore, the mix log download, the reports and
    // the compare keep the user on the page they started from.
    static bool locksPages(JobKind kind);
    static bool cancellable(JobKind kind);
    void startRun();
    void endRun(const JobOutcome& outcome, const QString& hint);
    void showEvent(const JobEvent& event);
    void progressDots(bool running);

    mutable UnitRun unit_;
    UserPrompts& prompts_;
    Controls controls_;
    JobKind kind_ = JobKind::Backup; // of the job that runs, or ran last
    // The running job is the window's own; else another window's (a site run's unit on this
    // port), shown as a backup without its hint.
    bool own_ = false;
    bool portPending_ = false;
    JobProgressShown progress_;
};

} // namespace zcv::gui
