#include "WindowJobRunner.h"

#include <QAbstractButton>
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
    : QObject(parent), unit_(UnitLine{{}, nullptr, &session}, prompts), prompts_(prompts),
      controls_(controls)
{
    controls_.progressBar.hide();
    controls_.cancelButton.hide();
    connect(&controls_.cancelButton, &QAbstractButton::clicked, this, &WindowJobRunner::cancel);
    connect(&session, &LineSession::jobStarted, this, &WindowJobRunner::startRun);
    connect(&session, &LineSession::jobEnded, this, &WindowJobRunner::endRun);
    connect(&session, &LineSession::jobEvent, this, &WindowJobRunner::showEvent);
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

bool WindowJobRunner::cancellable(JobKind kind)
{
    switch (kind) {
    case JobKind::Backup:
    case JobKind::Restore:
    case JobKind::Compare:
    case JobKind::MixLog:
        return true;
    case JobKind::Upgrade: // its own Cancel, during the flash part only
    case JobKind::RecipeReport:
    case JobKind::SystemReport:
        return false;
    }
    return false;
}

void WindowJobRunner::cancel()
{
    if (running() && cancellable(kind_)) {
        session().requestCancel();
    }
}

void WindowJobRunner::setPortPending(bool pending)
{
    const bool wasBusy = busy();
    portPending_ = pending;
    if (busy() != wasBusy) {
        emit runningChanged(busy());
    }
}

void WindowJobRunner::startRun()
{
    if (!own_) {
        kind_ = JobKind::Backup;
    }
    controls_.cancelButton.setVisible(cancellable(kind_));
    progress_.reset();
    emit runningChanged(true);
    if (locksPages(kind_)) {
        controls_.pages.setEnabled(false);
    }
}

void WindowJobRunner::endRun(const JobOutcome&, const QString& hint)
{
    controls_.dotsTimer.stop();
    controls_.progressBar.hide();
    controls_.cancelButton.hide();
    controls_.pages.setEnabled(true);
    setFlashTabsEnabled(true);
    emit runningChanged(busy());
    // The status line keeps the job's text; the hint comes on top, once the window is free.
    // The window that ran another's job tells of it itself.
    if (!hint.isEmpty() && std::exchange(own_, false)) {
        prompts_.inform(hint);
    }
    own_ = false;
}

void WindowJobRunner::showEvent(const JobEvent& event)
{
    if (const JobProgress* p = event.as<JobProgress>()) {
        QProgressBar& bar = controls_.progressBar;
        const qint64 atMs = event.atMs() >= 0 ? event.atMs() : session().clock().nowMs();
        bar.setFormat(progressText(progress_.show(bar, *p, atMs)));
        bar.show();
    } else if (const ProgressDots* dots = event.as<ProgressDots>()) {
        progressDots(dots->running);
    } else {
        emit jobEvent(event);
    }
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

void WindowJobRunner::setFlashTabsEnabled(bool enabled)
{
    controls_.pages.setTabEnabled(BackupRestoreTab, enabled);
    controls_.pages.setTabEnabled(MixLogTab, enabled);
}

} // namespace zcv::gui
