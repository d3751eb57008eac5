#include "BackupRestoreJobs.h"

#include "FrmMain.h"

#include "backup/BackupJob.h"
#include "backup/RestoreRuns.h"

namespace zcv::gui {

BackupRestoreJobs::BackupRestoreJobs(FrmMain& window, BackupRestorePage& page)
    : QObject(&window), window_(window), page_(page),
      folders_(new BackupFolderChooser(page.Drive1, page.DirBackup, page.TextNewDir, page.CmdNewDir,
                                       window.jobContext().prompts, window.jobContext().clock()))
{
    connect(page_.CmdBackUp, &QPushButton::clicked, this, &BackupRestoreJobs::CmdBackUp_Click);
    connect(page_.CmdRestore, &QPushButton::clicked, this, &BackupRestoreJobs::CmdRestore_Click);
}

BackupRestoreJobs::~BackupRestoreJobs()
{
    delete dialog_;
}

FrmBackup* BackupRestoreJobs::recipeSelection()
{
    if (!dialog_) {
        // A window of its own, as a separate form; owned here.
        dialog_ = new FrmBackup();
        connect(dialog_, &FrmBackup::okPressed, this, &BackupRestoreJobs::okButton_Click);
    }
    return dialog_;
}

void BackupRestoreJobs::hideRecipeSelection()
{
    if (dialog_) {
        dialog_->hide();
    }
}

void BackupRestoreJobs::putRecipeCountAtStartUp()
{
    recipeSelection()->setRecipeMaxText(QStringLiteral("99"));
}

void BackupRestoreJobs::setRunButtonsEnabled(bool enabled)
{
    page_.CmdBackUp->setEnabled(enabled);
    page_.CmdRestore->setEnabled(enabled);
}

void BackupRestoreJobs::CmdBackUp_Click()
{
    window_.runJob([this](JobContext& ctx) {
        FrmBackup* dialog = recipeSelection();
        if (!startBackup(ctx, folders_->path(), dialog->recipeMaxText())) {
            return;
        }
        dialog->show();
        dialog->raise();
        ctx.host.setPagesEnabled(true);
    });
}

void BackupRestoreJobs::okButton_Click()
{
    // The folder and the option as they stand now; the selection as it was when OK was pressed.
    const QString folder = folders_->path();
    const bool recipesOnly = page_.OptionRecipe->isChecked();
    const RecipeSelection selection = recipeSelection()->selection();
    setRunButtonsEnabled(false);
    window_.runJob([&](JobContext& ctx) {
        runBackup(ctx, folder, recipesOnly, [&](int r) { return selection.isChosen(r); });
    });
    setRunButtonsEnabled(true);
}

void BackupRestoreJobs::CmdRestore_Click()
{
    const QString folder = folders_->path();
    const bool recipesOnly = page_.OptionRecipe->isChecked();
    setRunButtonsEnabled(false);
    window_.runJob([&](JobContext& ctx) { runRestore(ctx, folder, recipesOnly); });
    setRunButtonsEnabled(true);
}

} // namespace zcv::gui
