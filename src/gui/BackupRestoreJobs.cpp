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
    connect(&window.jobs(), &WindowJobRunner::runningChanged, this,
            [this](bool running) { setJobButtonsEnabled(!running); });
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
        dialog_->okButton->setEnabled(!window_.jobs().running());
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

void BackupRestoreJobs::setJobButtonsEnabled(bool enabled)
{
    page_.CmdBackUp->setEnabled(enabled);
    page_.CmdRestore->setEnabled(enabled);
    if (dialog_) {
        dialog_->okButton->setEnabled(enabled);
    }
}

void BackupRestoreJobs::CmdBackUp_Click()
{
    if (window_.jobs().running()) {
        return;
    }
    // Only a question, no job: the backup starts at the selection's OK.
    try {
        FrmBackup* dialog = recipeSelection();
        const std::optional<qint16> limit =
            startBackup(window_.jobContext(), folders_->path(), dialog->recipeMaxText());
        if (!limit) {
            return;
        }
        recipeLimit_ = *limit;
        dialog->show();
        dialog->raise();
    } catch (const JobInterrupted&) {
        // The window was closed meanwhile.
    }
}

void BackupRestoreJobs::okButton_Click()
{
    // The folder and the option as they stand now; the selection as it was when OK was pressed.
    const BackupRequest request{
        folders_->path(), page_.OptionRecipe->isChecked(),
        [selection = recipeSelection()->selection()](int r) { return selection.isChosen(r); },
        recipeLimit_, window_.transferMode()};
    window_.runJob(JobKind::Backup, [&](JobContext& ctx) { return runBackup(ctx, request); });
}

void BackupRestoreJobs::CmdRestore_Click()
{
    const QString folder = folders_->path();
    const bool recipesOnly = page_.OptionRecipe->isChecked();
    const TransferMode mode = window_.transferMode();
    window_.runJob(JobKind::Restore,
                   [&](JobContext& ctx) { return runRestore(ctx, folder, recipesOnly, mode); });
}

} // namespace zcv::gui
