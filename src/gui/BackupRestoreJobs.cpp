/*
 * Turns presses of Back-Up, Restore and the selection dialog's OK into jobs for the window's job
 * runner. A backup takes two steps: Back-Up asks startBackup for a recipe limit and shows the
 * selection, and only OK builds the request and runs it; Restore needs a single press. Each
 * request is a value copied into the job's function, so later changes on the page do not reach a
 * job already handed over. The runner's runningChanged signal switches the buttons off and on.
 */
#include "BackupRestoreJobs.h"

#include "backup/BackupJob.h"
#include "backup/RestoreJob.h"

namespace zcv::gui {

BackupRestoreJobs::BackupRestoreJobs(WindowJobRunner& jobs, UserPrompts& prompts,
                                     BackupRestorePage& page,
                                     std::function<TransferMode()> transferMode,
                                     std::function<bool()> snapshotBeforeRestore, QObject* parent)
    : QObject(parent), jobs_(jobs), prompts_(prompts), page_(page),
      transferMode_(std::move(transferMode)),
      snapshotBeforeRestore_(std::move(snapshotBeforeRestore)),
      folders_(new BackupFolderChooser(page.Drive1, page.DirBackup, page.TextNewDir, page.CmdNewDir,
                                       prompts))
{
    connect(page_.CmdBackUp, &QPushButton::clicked, this, &BackupRestoreJobs::CmdBackUp_Click);
    connect(page_.CmdRestore, &QPushButton::clicked, this, &BackupRestoreJobs::CmdRestore_Click);
    connect(&jobs_, &WindowJobRunner::runningChanged, this,
            [this](bool running) { setJobButtonsEnabled(!running); });
}

BackupRestoreJobs::~BackupRestoreJobs()
{
    // The QPointer is null if the dialog has already been destroyed, so it cannot be deleted twice
    // here.
    delete dialog_;
}

FrmBackup* BackupRestoreJobs::recipeSelection()
{
    if (!dialog_) {
        // A window of its own, as a separate form; owned here.
        dialog_ = new FrmBackup();
        // runningChanged reaches only a dialog that exists, so one created during a job has to
        // take the current state here.
        dialog_->okButton->setEnabled(!jobs_.running());
        connect(dialog_, &FrmBackup::okPressed, this, &BackupRestoreJobs::okButton_Click);
    }
    return dialog_;
}

void BackupRestoreJobs::hideRecipeSelection()
{
    // Tests the pointer instead of calling recipeSelection(), which would create a dialog just to
    // hide it.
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
    if (jobs_.running()) {
        return;
    }
    // Only a question, no job: the backup starts at the selection's OK.
    FrmBackup* dialog = recipeSelection();
    const std::optional<qint16> limit =
        startBackup(prompts_, jobs_.session().status(), folders_->path(), dialog->recipeMaxText());
    // Without a limit the press ends here: recipeLimit_ keeps its earlier value and the dialog is
    // not shown.
    if (!limit) {
        return;
    }
    // Kept for okButton_Click, so that editing the count while the dialog is open does not alter
    // this backup.
    recipeLimit_ = *limit;
    dialog->show();
    // show() does nothing for a dialog that is already visible, perhaps behind the main window;
    // raise() brings it to the front.
    dialog->raise();
}

void BackupRestoreJobs::okButton_Click()
{
    // The folder and the option as they stand now; the selection as it was when OK was pressed.
    const BackupRequest request{
        folders_->path(), page_.OptionRecipe->isChecked(),
        [selection = recipeSelection()->selection()](int r) { return selection.isChosen(r); },
        recipeLimit_, transferMode_()};
    jobs_.run(JobKind::Backup, [request](JobContext& ctx) { return runBackup(ctx, request); });
}

void BackupRestoreJobs::CmdRestore_Click()
{
    const RestoreRequest request{folders_->path(), page_.OptionRecipe->isChecked(), transferMode_(),
                                 snapshotBeforeRestore_()};
    jobs_.run(JobKind::Restore, [request](JobContext& ctx) { return runRestore(ctx, request); });
}

} // namespace zcv::gui
