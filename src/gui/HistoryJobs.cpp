/*
 * Adds the backup history entry to a menu and carries out what the history dialog asks for. The
 * dialog's signals bring the chosen backups here: a restore is confirmed and handed to the job
 * runner, a comparison is made at once and shown in its own dialog, and an edit request is passed
 * on as a signal. In the other direction, the runner's state is fed to the open history. Both
 * dialogs are held in QPointers, which turn null when a dialog deletes itself on closing.
 */
#include "HistoryJobs.h"

#include "CompareTableModel.h"

#include "backup/BackupDiff.h"
#include "backup/BackupFiles.h"
#include "backup/RestoreJob.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>

namespace zcv::gui {
namespace {

// "2026-12-15 14.03.53 (replaced)", or "current" for the folder's own files.
QString sideName(const ListedBackup& backup)
{
    return backup.current ? backup.kindText()
                          : QStringLiteral("%1 (%2)").arg(backup.entry.name(), backup.kindText());
}

} // namespace

HistoryJobs::HistoryJobs(const Parts& parts)
    : QObject(&parts.window), openFolder(&QDesktopServices::openUrl), parts_(parts)
{
    historyAction = parts_.tools.addAction(QStringLiteral("Backup History..."));
    historyAction->setObjectName(QStringLiteral("MnuBackupHistory"));
    connect(historyAction, &QAction::triggered, this, &HistoryJobs::historyAction_Triggered);
    connect(&parts_.jobs, &WindowJobRunner::runningChanged, this, [this](bool running) {
        // The history may not have been opened yet, or may have been closed since; the QPointer is
        // null in both cases.
        if (!history_) {
            return;
        }
        history_->setJobRunning(running);
        if (!running) {
            history_->reload(); // a job may have added an entry
        }
    });
}

HistoryJobs::~HistoryJobs()
{
    // The dialogs are children of the window, not of this object, so they are deleted here. A
    // dialog already closed has left a null pointer, and deleting null does nothing.
    delete compare_;
    delete history_;
}

void HistoryJobs::historyAction_Triggered()
{
    openHistory(parts_.folders.path());
}

void HistoryJobs::openHistory(const QString& folder)
{
    delete history_;
    history_ = new BackupHistoryDialog(folder, &parts_.window);
    history_->setAttribute(Qt::WA_DeleteOnClose);
    // runningChanged reports later changes; a history opened in the middle of a job has to be told
    // the present state here.
    history_->setJobRunning(parts_.jobs.running());
    connect(history_, &BackupHistoryDialog::restoreRequested, this, &HistoryJobs::restore);
    connect(history_, &BackupHistoryDialog::compareRequested, this, &HistoryJobs::compare);
    connect(history_, &BackupHistoryDialog::editRequested, this,
            [this](const ListedBackup& b) { emit editRequested(b.entry.path, !b.current); });
    connect(history_, &BackupHistoryDialog::openFolderRequested, this,
            [this](const QString& path) { openFolder(QUrl::fromLocalFile(path)); });
    history_->show();
}

void HistoryJobs::restore(const ListedBackup& backup)
{
    const BackupRestoreScope scope = restoreScopeOf(backup.entry);
    if (parts_.jobs.running() || scope == BackupRestoreScope::NotRestorable) {
        return;
    }
    if (!parts_.prompts.confirmOkCancel(restoreBackupQuestion(backup))) {
        return;
    }
    // The files the backup holds, whatever the page's option; from an entry the snapshot goes
    // into the history of the folder it belongs to.
    const RestoreRequest request{backup.entry.path, scope == BackupRestoreScope::RecipesOnly,
                                 parts_.transferMode(), parts_.snapshotBeforeRestore()};
    // The request is captured by value, since the job may still read it after this method has
    // returned.
    parts_.jobs.run(JobKind::Restore, [request](JobContext& c) { return runRestore(c, request); });
}

void HistoryJobs::compare(const ListedBackup& older, const ListedBackup& newer)
{
    // The system parameters only when both sides hold them.
    const QLatin1String system(SystemFileName);
    const bool recipesOnly =
        !older.entry.files.contains(system) || !newer.entry.files.contains(system);
    const Result<Comparison> diff =
        compareBackupFolders(older.entry.path, newer.entry.path, recipesOnly);
    if (!diff) {
        parts_.prompts.inform(diff.text());
        return;
    }
    // The previous comparison is replaced once the new one has succeeded; a failed one returns
    // above and leaves the old dialog open.
    delete compare_;
    compare_ = new CompareDialog(
        *diff, QStringLiteral("A: %1\nB: %2").arg(sideName(older), sideName(newer)), parts_.prompts,
        &parts_.window);
    compare_->setWindowTitle(QStringLiteral("Compare Backups"));
    compare_->model().setSideCaptions(QStringLiteral("A"), QStringLiteral("B"));
    compare_->setAttribute(Qt::WA_DeleteOnClose);
    compare_->show();
}

} // namespace zcv::gui
