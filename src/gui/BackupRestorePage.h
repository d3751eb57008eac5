#pragma once

#include <QComboBox>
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
    QRadioButton* OptionFull = nullptr;
    QRadioButton* OptionRecipe = nullptr;
    QComboBox* Drive1 = nullptr;
    QListWidget* DirBackup = nullptr;
    QLineEdit* TextNewDir = nullptr;
    QPushButton* CmdNewDir = nullptr;
    QPushButton* CmdBackUp = nullptr;
    QPushButton* CmdRestore = nullptr;
};

} // namespace zcv::gui
