#include "WindowJobRunner.h"

#include <QProgressBar>
#include <QTimer>

namespace zcv::gui {
namespace {

// Pages whose jobs use the port: they cannot be selected while the controller is flashed.
constexpr int BackupRestoreTab = 0;
constexpr int MixLogTab = 2;

} // namespace

WindowJobRunner::WindowJobRunner(SerialLink& link, StatusLine& status, UserPrompts& prompts,
                                 const RunState& run, const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls), context_{link, status, prompts, *this, run}
{
    context_.cancelRequested = [this] { return cancelRequested_; };
    controls_.progressBar.hide();
}

bool WindowJobRunner::locksPages(JobKind kind)
{
    switch (kind) {
    case JobKind::Restore:
    case JobKind::MixLog:
    case JobKind::RecipeReport:
    case JobKind::SystemReport:
    case JobKind::Compare: // it reads the folder and the option of the backup page
        return true;
    case JobKind::Backup:
    case JobKind::Upgrade:
        return false;
    }
    return false;
}

std::optional<JobOutcome> WindowJobRunner::run(JobKind kind,
                                               const std::function<JobOutcome(JobContext&)>& job)
{
    if (running_) {
        return std::nullopt; // the port has one job at a time
    }
    running_ = true;
    cancelRequested_ = false;
    estimate_.reset();
    emit runningChanged(true);
    if (locksPages(kind)) {
        controls_.pages.setEnabled(false);
    }
    std::optional<JobOutcome> outcome;
    try {
        outcome = job(context_);
    } catch (const JobInterrupted&) {
        // The window was closed during the job and the program is ending.
        outcome = JobOutcome::failure(QString());
    }
    endRun();
    return outcome;
}

void WindowJobRunner::endRun()
{
    controls_.dotsTimer.stop();
    controls_.progressBar.hide();
    controls_.pages.setEnabled(true);
    setFlashTabsEnabled(true);
    running_ = false;
    emit runningChanged(false);
}

void WindowJobRunner::progress(const JobProgress& progress)
{
    const qint64 now = context_.clock().nowMs();
    if (!estimate_) {
        estimate_.emplace(now);
    }
    const ProgressView view = estimate_->update(progress, now);
    QProgressBar& bar = controls_.progressBar;
    bar.setRange(0, 100);
    bar.setValue(view.percent);
    bar.setFormat(progressText(view));
    bar.show();
}

void WindowJobRunner::progressDots(bool running)
{
    QTimer& timer = controls_.dotsTimer;
    // Starting a running timer would restart its second; a dot stays due on time.
    if (running && !timer.isActive()) {
        timer.start();
    } else if (!running) {
        timer.stop();
    }
}

void WindowJobRunner::logFileChosen(const QString& path)
{
    controls_.mixLogPage.LblMixLogFile->setText(path);
}

void WindowJobRunner::flashStarted(const QString& file, const QString& version)
{
    FirmwareUpgradePage& page = controls_.upgradePage;
    page.LblFile->setText(file);
    setFlashTabsEnabled(false);
    page.LblSoftware->setText(version);
    page.CmdUpgrade->setVisible(false);
    page.CmdCancel->setVisible(true);
}

void WindowJobRunner::cancelWithdrawn()
{
    controls_.upgradePage.CmdCancel->setVisible(false);
}

void WindowJobRunner::flashEnded()
{
    FirmwareUpgradePage& page = controls_.upgradePage;
    page.CmdCancel->setVisible(false);
    page.LblFile->setText(QString());
    page.LblSoftware->setText(QString());
    page.CmdUpgrade->setVisible(true);
    setFlashTabsEnabled(true);
}

void WindowJobRunner::setFlashTabsEnabled(bool enabled)
{
    controls_.pages.setTabEnabled(BackupRestoreTab, enabled);
    controls_.pages.setTabEnabled(MixLogTab, enabled);
}

} // namespace zcv::gui
