#include "WindowJobRunner.h"

#include "app/PortAdvice.h"

#include <QProgressBar>
#include <QTimer>

namespace zcv::gui {
namespace {

// Pages whose jobs use the port: they cannot be selected while the controller is flashed.
constexpr int BackupRestoreTab = 0;
constexpr int MixLogTab = 2;

} // namespace

WindowJobRunner::WindowJobRunner(LineSession& session, UserPrompts& prompts,
                                 const Controls& controls, QObject* parent)
    : QObject(parent), session_(session), prompts_(prompts), controls_(controls)
{
    controls_.progressBar.hide();
    connect(&session_, &LineSession::jobStarted, this, &WindowJobRunner::startRun);
    connect(&session_, &LineSession::jobEnded, this, &WindowJobRunner::endRun);
    connect(&session_, &LineSession::progress, this, &WindowJobRunner::progress);
    connect(&session_, &LineSession::progressDots, this, &WindowJobRunner::progressDots);
    connect(&session_, &LineSession::logFileChosen, this, &WindowJobRunner::logFileChosen);
    connect(&session_, &LineSession::flashStarted, this, &WindowJobRunner::flashStarted);
    connect(&session_, &LineSession::cancelWithdrawn, this, &WindowJobRunner::cancelWithdrawn);
    connect(&session_, &LineSession::flashEnded, this, &WindowJobRunner::flashEnded);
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

std::optional<JobOutcome> WindowJobRunner::run(JobKind kind, const LineSession::Job& job)
{
    if (session_.running()) {
        return std::nullopt;
    }
    kind_ = kind;
    return session_.runJob(job);
}

void WindowJobRunner::startRun()
{
    estimate_.reset();
    emit runningChanged(true);
    if (locksPages(kind_)) {
        controls_.pages.setEnabled(false);
    }
}

void WindowJobRunner::endRun(const JobOutcome& outcome)
{
    controls_.dotsTimer.stop();
    controls_.progressBar.hide();
    controls_.pages.setEnabled(true);
    setFlashTabsEnabled(true);
    emit runningChanged(false);
    // The status line keeps the job's text; the hint comes on top, once the window is free.
    const QString lost = lostConnectionHint(session_.link().port());
    if (const QString hint = lost.isEmpty() ? failureHint(outcome) : lost; !hint.isEmpty()) {
        prompts_.inform(hint);
    }
}

void WindowJobRunner::progress(const JobProgress& progress)
{
    const qint64 now = session_.clock().nowMs();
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
