/*
 * Starts the upgrade job from the page's button and switches the page's labels and buttons as the
 * job's events arrive. Events of other kinds change nothing here.
 */
#include "UpgradeJobs.h"

#include "upgrade/UpgradeJob.h"

#include <QPushButton>

namespace zcv::gui {

UpgradeJobs::UpgradeJobs(WindowJobRunner& jobs, FirmwareUpgradePage& page, QObject* parent)
    : QObject(parent), jobs_(jobs), page_(page)
{
    connect(page_.CmdUpgrade, &QPushButton::clicked, this,
            [this] { jobs_.run(JobKind::Upgrade, runUpgrade); });
    // This goes to requestCancel(), as the runner's own cancel() does nothing for an upgrade.
    connect(page_.CmdCancel, &QPushButton::clicked, &jobs_, &WindowJobRunner::requestCancel);
    connect(&jobs_, &WindowJobRunner::jobEvent, this, &UpgradeJobs::showEvent);
    connect(&jobs_, &WindowJobRunner::runningChanged, this,
            [this](bool running) { page_.CmdUpgrade->setEnabled(!running); });
}

void UpgradeJobs::showEvent(const JobEvent& event)
{
    if (const FlashStarted* started = event.as<FlashStarted>()) {
        page_.LblFile->setText(started->file);
        jobs_.setFlashTabsEnabled(false);
        page_.LblSoftware->setText(started->version);
        page_.CmdUpgrade->setVisible(false);
        page_.CmdCancel->setVisible(true);
    } else if (event.as<FlashCancelWithdrawn>()) {
        // Upgrade stays hidden until FlashEnded, so neither button shows from here on.
        page_.CmdCancel->setVisible(false);
    } else if (event.as<FlashEnded>()) {
        // Cancel is still visible if no FlashCancelWithdrawn came before the end.
        page_.CmdCancel->setVisible(false);
        page_.LblFile->setText(QString());
        page_.LblSoftware->setText(QString());
        page_.CmdUpgrade->setVisible(true);
        jobs_.setFlashTabsEnabled(true);
    }
}

} // namespace zcv::gui
