#pragma once

#include "BackupFolderChooser.h"
#include "BackupRestorePage.h"
#include "FrmBackup.h"
#include "WindowJobRunner.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace zcv::gui {

// The jobs of the "Backup / Restore" page: the folder choice, Back-Up with its recipe
// selection, and Restore.
class BackupRestoreJobs final : public QObject
{
    Q_OBJECT
public:
    // transferMode tells how the next job exchanges its commands, and snapshotBeforeRestore
    // whether a restore first backs up what it overwrites, as the menus say then.
    BackupRestoreJobs(WindowJobRunner& jobs, UserPrompts& prompts, BackupRestorePage& page,
                      std::function<TransferMode()> transferMode,
                      std::function<bool()> snapshotBeforeRestore, QObject* parent);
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
    // Back-Up, Restore and the selection's OK are off while any job runs.
    void setJobButtonsEnabled(bool enabled);

    WindowJobRunner& jobs_;
    UserPrompts& prompts_;
    BackupRestorePage& page_;
    std::function<TransferMode()> transferMode_;
    std::function<bool()> snapshotBeforeRestore_;
    BackupFolderChooser* folders_;
    QPointer<FrmBackup> dialog_;
    // The highest recipe number the next backup asks for, fixed when Back-Up was pressed.
    qint16 recipeLimit_ = 99;
};

} // namespace zcv::gui
