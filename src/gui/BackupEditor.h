#pragma once

#include "BackupEditDocument.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace zcv {
class UserPrompts;
}

namespace zcv::gui {

class RecipeEditModel;
class SystemEditModel;

// "Edit Backup - FOLDER": a backup folder's pair as two tables, "Recipes" (a row per recipe,
// a column per value) and "System" (name and value), edited in place with undo and redo;
// "Copy Recipe...", "Delete Recipe", "Save", "Save As..." and "Open...". It opens no line. A
// history entry opens read-only: it is never changed, but "Save As..." writes it into another
// folder. A file the reader refuses shows its message in place of the tables.
class BackupEditor final : public QWidget
{
    Q_OBJECT
public:
    BackupEditor(UserPrompts& prompts, QWidget* parent = nullptr);
    ~BackupEditor() override;

    // Reads folder (putting it in order first, as every job does, unless readOnly) and shows
    // it; a folder that cannot be read shows why.
    void openFolder(const QString& folder, bool readOnly);

    // What the editor asks beside the message boxes; tests answer in their place.
    // The recipe to copy recipe from into; nothing for Cancel.
    std::function<std::optional<int>(int from)> askCopyTarget;
    // A folder for "Open..." and "Save As..."; empty for Cancel.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // Closing with unsaved changes: Save, Discard or Cancel.
    std::function<QMessageBox::StandardButton(const QString& text)> askUnsaved;

    // The open document; null when the folder could not be read.
    BackupEditDocument* document() const { return document_; }
    const QString& folder() const { return folder_; }
    // The recipe of the current row of the recipe table, if any.
    std::optional<int> selectedRecipe() const;

    // Saves into the folder the editor read; false when it was not saved.
    bool save();
    // Asks for a folder and writes the whole pair into it; the editor then edits that folder.
    bool saveAs();

    QLabel* messageLabel = nullptr;  // why the folder could not be read
    QLabel* readOnlyLabel = nullptr; // shown for a history entry
    QLabel* changesLabel = nullptr;  // "No changes", "1 value changed", "N values changed"
    QLabel* refusedLabel = nullptr;  // why the last value typed was refused
    QTabWidget* tabs = nullptr;      // "Recipes", "System"
    QTableView* recipeTable = nullptr;
    QTableView* systemTable = nullptr;
    QAction* undoAction = nullptr; // QKeySequence::Undo
    QAction* redoAction = nullptr; // QKeySequence::Redo
    QPushButton* openButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* saveAsButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showDocument(BackupEditDocument* document);
    // Lets the document and its tables go, quietly: its undo stack still signals as it goes.
    void dropDocument();
    void showRefusal(const QModelIndex& index, const QString& reason);
    void updateControls();
    // Asks about unsaved changes; false when the user keeps the editor as it is.
    bool settleUnsaved();
    void openButton_Click();
    void copyButton_Click();
    void deleteButton_Click();

    UserPrompts& prompts_;
    QString folder_;
    QStackedWidget* pages_ = nullptr;
    QPointer<BackupEditDocument> document_;
    RecipeEditModel* recipeModel_ = nullptr;
    SystemEditModel* systemModel_ = nullptr;
};

} // namespace zcv::gui
