#pragma once

#include "FirmwareUpgradePage.h"
#include "MixLogPage.h"
#include "PageControl.h"

#include "app/JobContext.h"
#include "app/ProgressEstimate.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QTimer;

namespace zcv::gui {

// The jobs of the window, for the rules of what the window allows while each runs.
enum class JobKind { Backup, Restore, MixLog, Upgrade, RecipeReport, SystemReport, Compare };

// Runs the window's jobs, one at a time, and shows what they report: the progress bar, the
// status line's dots, the mix log's file and the upgrade page. While a job runs, the page
// control follows that job's rules, and whoever owns a control that starts a job or touches
// the port switches it off on runningChanged().
class WindowJobRunner final : public QObject, public JobEvents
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

    WindowJobRunner(SerialLink& link, StatusLine& status, UserPrompts& prompts, const RunState& run,
                    const Controls& controls, QObject* parent = nullptr);

    bool running() const { return running_; }
    // Runs the job unless one runs already. When the window is closed while the job waits,
    // the wait throws JobInterrupted; the job unwinds, closing its files, and ends here.
    // Nothing when no job ran.
    std::optional<JobOutcome> run(JobKind kind, const std::function<JobOutcome(JobContext&)>& job);
    // The upgrade's Cancel: the running job is asked to stop.
    void requestCancel() { cancelRequested_ = true; }

    // The context the jobs run in, also for handlers that only ask the user something.
    JobContext& context() { return context_; }

    // JobEvents
    void progress(const JobProgress& progress) override;
    void progressDots(bool running) override;
    void logFileChosen(const QString& path) override;
    void flashStarted(const QString& file, const QString& version) override;
    void cancelWithdrawn() override;
    void flashEnded() override;

signals:
    // A job started (true) or ended (false).
    void runningChanged(bool running);

private:
    // The page rules of a job's whole run: the restore, the mix log download, the reports and
    // the compare keep the user on the page they started from.
    static bool locksPages(JobKind kind);
    void setFlashTabsEnabled(bool enabled);
    void endRun();

    Controls controls_;
    JobContext context_;
    bool running_ = false;
    bool cancelRequested_ = false;
    std::optional<ProgressEstimate> estimate_;
};

} // namespace zcv::gui
