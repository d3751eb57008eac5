#pragma once

#include "backup/BackupListing.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace zcv::gui {

// "Backup History...": the folder's current backup and its history entries, newest first, with
// their date, kind, identification and recipes. One selected backup can be restored or compared
// with the current files, two compared with each other, or one opened in the editor (an entry
// read-only); "Open Folder" shows the selected one
// (the backup folder when none is selected) in the file manager. The dialog only asks: the
// jobs are started by whoever listens.
class BackupHistoryDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit BackupHistoryDialog(const QString& folder, QWidget* parent = nullptr);

    // Reads the folder again, as a job may have added an entry.
    void reload();
    // While a job runs, the restore is off; comparing and opening the folder stay live.
    void setJobRunning(bool running);

    const QString& folder() const { return folder_; }
    const QList<ListedBackup>& backups() const { return backups_; }
    // The listed backups selected, in list order.
    QList<ListedBackup> selected() const;
    void selectRows(const QList<int>& rows);

    QLabel* folderLabel = nullptr;
    QTableWidget* historyTable = nullptr;
    QPushButton* compareButton = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* editButton = nullptr; // "Open in Editor"
    QPushButton* openFolderButton = nullptr;
    QPushButton* closeButton = nullptr;

signals:
    // older is the earlier of the two; with one entry selected, newer is the current backup.
    void compareRequested(const ListedBackup& older, const ListedBackup& newer);
    void restoreRequested(const ListedBackup& backup);
    void editRequested(const ListedBackup& backup);
    void openFolderRequested(const QString& path);

private:
    void updateButtons();
    std::optional<std::pair<ListedBackup, ListedBackup>> comparedPair() const;
    void compareButton_Click();
    void restoreButton_Click();
    void editButton_Click();
    void openFolderButton_Click();

    QString folder_;
    QList<ListedBackup> backups_;
    bool jobRunning_ = false;
};

} // namespace zcv::gui
