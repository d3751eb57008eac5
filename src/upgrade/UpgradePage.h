#pragma once

#include <QString>

namespace zcv {

// The controls of the Firmware Upgrade page that an upgrade run switches. The window shows
// them; zcv has no page and may ignore them.
class UpgradePage
{
public:
    virtual ~UpgradePage() = default;

    virtual void setFileText(const QString& path) = 0;        // LblFile
    virtual void setSoftwareText(const QString& version) = 0; // LblSoftware
    virtual void setUpgradeVisible(bool visible) = 0;         // CmdUpgrade
    virtual void setCancelVisible(bool visible) = 0;          // CmdCancel, on Upgrade's spot
};

class NoUpgradePage final : public UpgradePage
{
public:
    void setFileText(const QString&) override {}
    void setSoftwareText(const QString&) override {}
    void setUpgradeVisible(bool) override {}
    void setCancelVisible(bool) override {}
};

} // namespace zcv
