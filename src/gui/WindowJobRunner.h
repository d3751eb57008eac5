#pragma once

#include "FirmwareUpgradePage.h"
#include "MixLogPage.h"
#include "PageControl.h"

#include "app/LineSession.h"
#include "app/ProgressEstimate.h"

#include <QObject>

#include <functional>
#include <optional>

class QProgressBar;
class QTimer;

namespace zcv::gui {

// The jobs of the window, for the rules of what the window allows while each runs.
enum class JobKind { Backup, Restore, MixLog, Upgrade, RecipeReport, SystemReport, Compare };

// The window's side of the line session: it starts the window's jobs there and shows what the
// session announces: the progress bar, the status line's dots, the mix log's file and the
// upgrade page. While a job runs, the page control follows that job's rules, and whoever owns
// a control that starts a job or touches the port switches it off on runningChanged(). After a
// failed job whose kind has a hint, a message box gives it.
class WindowJobRunner final : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        PageControl& pages;
        QTimer& dotsTimer;
        QProgressBar& progressBar;
        FirmwareUpgradePage& upgradePage;
        MixLogPage& mixLogPage;
    };

    WindowJobRunner(LineSession& session, UserPrompts& prompts, const Controls& controls,
                    QObject* parent = nullptr);

    bool running() const { return session_.running(); }
    // Runs the job unless one runs already. When the window is closed while the job waits,
    // the wait throws JobInterrupted; the job unwinds, closing its files, and ends here.
    // Nothing when no job ran.
    std::optional<JobOutcome> run(JobKind kind, const LineSession::Job& job);
    // The upgrade's Cancel: the running job is asked to stop.
    void requestCancel() { session_.requestCancel(); }

    // The context the jobs run in, also for handlers that only ask the user something.
    JobContext& context() { return session_.context(); }

    // What the session announces of the running job.
    void progress(const JobProgress& progress);
    void progressDots(bool running);
    void logFileChosen(const QString& path);
    void flashStarted(const QString& file, const QString& version);
    void cancelWithdrawn();
    void flashEnded();

signals:
    // A job started (true) or ended (false).
    void runningChanged(bool running);

private:
    // The page rules of a job's whole run: the restore, the mix log download, the reports and
    // the compare keep the user on the page they started from.
    static bool locksPages(JobKind kind);
    void setFlashTabsEnabled(bool enabled);
    void startRun();
    void endRun(const JobOutcome& outcome);

    LineSession& session_;
    UserPrompts& prompts_;
    Controls controls_;
    JobKind kind_ = JobKind::Backup; // of the job that runs, or ran last
    std::optional<ProgressEstimate> estimate_;
};

} // namespace zcv::gui
