#pragma once

#include "app/UserPrompts.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zcv::gui {

// The drive list, the folder list and "Create New Folder" of the backup page. The folder list
// shows the path from the drive down to the open folder, then the open folder's subfolders; a
// double click opens a folder. The open folder, and only that, is the backup folder.
class BackupFolderChooser final : public QObject
{
    Q_OBJECT
public:
    BackupFolderChooser(QComboBox* drives, QListWidget* folders, QLineEdit* newName,
                        QPushButton* createButton, UserPrompts& prompts);

    // The backup folder.
    QString path() const { return path_; }
    // Opens a folder; false when it cannot be opened (the list then stays as it was).
    bool setPath(const QString& folder);

private:
    void Drive1_Change(int index);
    void DirBackup_DblClick(QListWidgetItem* item);
    void CmdNewDir_Click();
    void refresh();
    // The drive entry that holds folder: the longest drive path it begins with.
    int driveIndexFor(const QString& folder) const;

    QComboBox* drives_;
    QListWidget* folders_;
    QLineEdit* newName_;
    UserPrompts& prompts_;
    QString path_;
};

} // namespace zcv::gui
