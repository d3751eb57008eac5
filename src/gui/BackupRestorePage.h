#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace zcv::gui {

class PageControl;

// Page 0, "Backup / Restore": the type of backup, the backup folder and the Back-Up and
// Restore buttons. The folder choice and the two jobs connect to these controls.
struct BackupRestorePage
{
    explicit BackupRestorePage(PageControl& pages);

    QWidget* page = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame6 = nullptr; // 1 - type of backup or restore
    QRadioButton* OptionFull = nullptr;
    QRadioButton* OptionRecipe = nullptr;
    QGroupBox* Frame7 = nullptr; // 2 - where the files are
    QComboBox* Drive1 = nullptr;
    QListWidget* DirBackup = nullptr;
    QGroupBox* Frame8 = nullptr; // a new folder, inside Frame7
    QLineEdit* TextNewDir = nullptr;
    QPushButton* CmdNewDir = nullptr;
    QGroupBox* Frame9 = nullptr; // 3 - backup or restore
    QPushButton* CmdBackUp = nullptr;
    QPushButton* CmdRestore = nullptr;
};

} // namespace zcv::gui
