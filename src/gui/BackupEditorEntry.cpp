/*
 * Keeps the list of backup editors and sends both ways of asking for one, the menu action and the
 * history's editRequested signal, through open. Editors are deleted when closed, so the list holds
 * guarded pointers and editors() hands out only those still alive. An event filter on the main
 * window closes the editors before the window itself may close.
 */
#include "BackupEditorEntry.h"

#include "BackupFolderChooser.h"
#include "HistoryJobs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>

namespace zcv::gui {

BackupEditorEntry::BackupEditorEntry(QMenu& tools, UserPrompts& prompts,
                                     BackupFolderChooser& folders, HistoryJobs& history,
                                     QWidget& window)
    : QObject(&window), prompts_(prompts), folders_(folders), window_(window)
{
    editAction = tools.addAction(QStringLiteral("Edit Backup..."));
    editAction->setObjectName(QStringLiteral("MnuEditBackup"));
    connect(editAction, &QAction::triggered, this, [this] { open(folders_.path(), false); });
    connect(&history, &HistoryJobs::editRequested, this,
            [this](const QString& folder, bool readOnly) { open(folder, readOnly); });
    window_.installEventFilter(this);
}

QList<BackupEditor*> BackupEditorEntry::editors() const
{
    QList<BackupEditor*> open;
    for (const QPointer<BackupEditor>& editor : editors_) {
        if (editor) {
            open.append(editor);
        }
    }
    return open;
}

BackupEditor* BackupEditorEntry::open(const QString& folder, bool readOnly)
{
    // An editor is reused only when folder and read-only state both match, so one folder can have
    // an editable and a read-only window side by side. An editor with a null document never
    // matches, so asking again makes a new one that reads the folder afresh.
    for (BackupEditor* editor : editors()) {
        if (editor->folder() == QDir::cleanPath(folder) && editor->document() &&
            editor->document()->readOnly() == readOnly) {
            editor->show();
            editor->raise();
            editor->activateWindow();
            return editor;
        }
    }
    auto* editor = new BackupEditor(prompts_, &window_);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->openFolder(folder, readOnly);
    editor->show();
    editors_.append(editor);
    return editor;
}

bool BackupEditorEntry::eventFilter(QObject* watched, QEvent* event)
{
    // The program ends with the main window: an editor's unsaved changes are asked about first.
    if (watched == &window_ && event->type() == QEvent::Close) {
        for (BackupEditor* editor : editors()) {
            // close() returns false when the editor stays open. The event then stops here, so the
            // window stays too and the remaining editors are not asked.
            if (!editor->close()) {
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zcv::gui
