#pragma once

#include "BackupFolderChooser.h"
#include "BackupRestorePage.h"
#include "FrmBackup.h"

#include <QObject>
#include <QPointer>

namespace zcv::gui {

class FrmMain;

// The jobs of the "Backup / Restore" page: the folder choice, Back-Up with its recipe
// selection, and Restore.
class BackupRestoreJobs final : public QObject
{
    Q_OBJECT
public:
    BackupRestoreJobs(FrmMain& window, BackupRestorePage& page);
    ~BackupRestoreJobs() override;

    // Start-up: the recipe count box gets "99", which creates the selection dialog hidden.
    void putRecipeCountAtStartUp();

    // The recipe selection dialog, created anew after a Cancel destroyed it.
    FrmBackup* recipeSelection();
    BackupFolderChooser& folders() { return *folders_; }
    // The program is closing.
    void hideRecipeSelection();

private:
    void CmdBackUp_Click();
    void okButton_Click();
    void CmdRestore_Click();
    // Back-Up and Restore are not offered again while one of their runs is under way: two runs
    // writing the same files would spoil them.
    void setRunButtonsEnabled(bool enabled);

    FrmMain& window_;
    BackupRestorePage& page_;
    BackupFolderChooser* folders_;
    QPointer<FrmBackup> dialog_;
};

} // namespace zcv::gui
