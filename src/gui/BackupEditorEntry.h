#pragma once

#include "BackupEditor.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace zcv::gui {

class BackupFolderChooser;
class HistoryJobs;

// Tools > "Edit Backup...": an editor on the backup page's folder; "Backup History..." opens an
// entry in one read-only. A folder open already comes to the front. Editors need no line, so
// they stay live while a job runs; the main window does not close while one of them holds
// changes that the user wants to keep.
class BackupEditorEntry final : public QObject
{
    Q_OBJECT
public:
    BackupEditorEntry(QMenu& tools, UserPrompts& prompts, BackupFolderChooser& folders,
                      HistoryJobs& history, QWidget& window);

    QAction* editAction = nullptr;

    BackupEditor* open(const QString& folder, bool readOnly);
    // The open editors, oldest first.
    QList<BackupEditor*> editors() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserPrompts& prompts_;
    BackupFolderChooser& folders_;
    QWidget& window_;
    QList<QPointer<BackupEditor>> editors_;
};

} // namespace zcv::gui
