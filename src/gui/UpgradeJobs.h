#pragma once

#include "FirmwareUpgradePage.h"
#include "WindowJobRunner.h"

#include <QObject>

namespace zcv::gui {

// The Firmware Upgrade page's job: Upgrade starts it, Cancel asks it to stop, and the page
// shows the image and its version while the flash part runs.
class UpgradeJobs final : public QObject
{
    Q_OBJECT
public:
    UpgradeJobs(WindowJobRunner& jobs, FirmwareUpgradePage& page, QObject* parent);

private:
    void showEvent(const JobEvent& event);

    WindowJobRunner& jobs_;
    FirmwareUpgradePage& page_;
};

} // namespace zcv::gui
