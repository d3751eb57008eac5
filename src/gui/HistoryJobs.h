#pragma once

#include "BackupFolderChooser.h"
#include "BackupHistoryDialog.h"
#include "CompareDialog.h"
#include "WindowJobRunner.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;

namespace zcv::gui {

// "Backup History..." in the "Tools" menu: the history of the backup page's folder, from which
// a backup is restored through the restore job, compared offline, or shown in the file manager.
class HistoryJobs final : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        WindowJobRunner& jobs;
        UserPrompts& prompts;
        QMenu& tools;                 // the menu the entry goes into
        BackupFolderChooser& folders; // the backup page's folder
        std::function<TransferMode()> transferMode;
        std::function<bool()> snapshotBeforeRestore;
        QWidget& window; // the dialogs' parent
    };

    explicit HistoryJobs(const Parts& parts);
    ~HistoryJobs() override;

    QAction* historyAction = nullptr;
    // Shows a folder in the desktop's file manager; tests put a recorder in its place.
    std::function<bool(const QUrl&)> openFolder;

    // Opens the history of folder, as the entry does for the backup page's folder.
    void openHistory(const QString& folder);

    BackupHistoryDialog* historyDialog() const { return history_; }
    CompareDialog* compareDialog() const { return compare_; }

signals:
    // A listed backup to open in the editor: an entry read-only, the current files to edit.
    void editRequested(const QString& folder, bool readOnly);

private:
    void historyAction_Triggered();
    void restore(const ListedBackup& backup);
    void compare(const ListedBackup& older, const ListedBackup& newer);

    Parts parts_;
    QPointer<BackupHistoryDialog> history_;
    QPointer<CompareDialog> compare_;
};

} // namespace zcv::gui
