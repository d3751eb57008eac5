#pragma once

#include "FirmwareUpgradePage.h"

#include "upgrade/UpgradePage.h"

namespace zcv::gui {

// The Firmware Upgrade page's labels and buttons as an upgrade run switches them.
class WindowUpgradePage final : public UpgradePage
{
public:
    explicit WindowUpgradePage(FirmwareUpgradePage& page) : page_(page) {}

    void setFileText(const QString& path) override { page_.LblFile->setText(path); }
    void setSoftwareText(const QString& version) override { page_.LblSoftware->setText(version); }
    void setUpgradeVisible(bool visible) override { page_.CmdUpgrade->setVisible(visible); }
    void setCancelVisible(bool visible) override { page_.CmdCancel->setVisible(visible); }

private:
    FirmwareUpgradePage& page_;
};

} // namespace zcv::gui
