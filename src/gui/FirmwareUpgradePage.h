#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zcv::gui {

class PageControl;

// Page 1, "Firmware Upgrade": the Upgrade button, the Cancel button that takes its place
// while an upgrade runs, and the labels that show the image file and its version.
struct FirmwareUpgradePage
{
    explicit FirmwareUpgradePage(PageControl& pages);

    QWidget* page = nullptr;
    QGroupBox* Frame2 = nullptr; // "Firmware Upgrade File"
    QLabel* LblFile = nullptr;
    QGroupBox* Frame3 = nullptr; // "Installing Firmware Version:"
    QLabel* LblSoftware = nullptr;
    QPushButton* CmdUpgrade = nullptr;
    QPushButton* CmdCancel = nullptr; // hidden unless an upgrade runs
};

} // namespace zcv::gui
