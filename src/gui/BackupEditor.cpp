/*
 * Edits one backup folder at a time in a window with a table for recipes and one for system
 * values. openFolder() reads the folder and hands a new document, or null with a message, to
 * showDocument(), which drops the old document and connects the new one. Edits go to the document,
 * whose signals lead back to updateControls(), where the buttons are enabled. Closing the window
 * and the Open button first pass settleUnsaved(); openFolder() itself asks nothing and replaces
 * what is open. A save reads the folder again to learn what the next save should find there.
 */
#include "BackupEditor.h"

#include "RecipeEditModel.h"
#include "SystemEditModel.h"

#include "app/UserPrompts.h"
#include "backup/BackupEditSave.h"
#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace zcv::gui {
namespace {

const QString EditorJob = QStringLiteral("Edit");

QString changesText(int changed)
{
    if (changed == 0) {
        return QStringLiteral("No changes");
    }
    return changed == 1 ? QStringLiteral("1 value changed")
                        : QStringLiteral("%1 values changed").arg(changed);
}

// Either file is enough: a folder with only recipes or only system values holds a backup too.
bool holdsBackupFiles(const QString& folder)
{
    return QFileInfo::exists(backupFilePath(folder, RecipeFileName)) ||
           QFileInfo::exists(backupFilePath(folder, SystemFileName));
}

QTableView* editTable(QWidget* parent, const char* name)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QLatin1String(name));
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->verticalHeader()->hide();
    return table;
}

} // namespace

BackupEditor::BackupEditor(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prompts_(prompts)
{
    setObjectName(QStringLiteral("BackupEditor"));
    setWindowTitle(QStringLiteral("Edit Backup"));
    // The three dialogs are kept as functions in members. The methods below call these and work
    // only with the answers, so a function put in their place must keep the same meaning: nothing,
    // or an empty path, stands for cancelled.
    askCopyTarget = [this](int from) -> std::optional<int> {
        // Suggests the lowest free number from 1 to 99: with recipes 1, 2 and 4 present it is 3.
        // When none is free, the number of the recipe being copied stays as the suggestion.
        int next = from;
        for (int r = 1; r <= 99; ++r) {
            if (document_ && !document_->backup().recipeLine(r)) {
                next = r;
                break;
            }
        }
        // getInt() returns a number after Cancel as well; only ok tells the two cases apart.
        bool ok = false;
        const int to = QInputDialog::getInt(this, QStringLiteral("Copy Recipe"),
                                            QStringLiteral("Copy recipe %1 to recipe:").arg(from),
                                            next, 1, 99, 1, &ok);
        return ok ? std::optional<int>(to) : std::nullopt;
    };
    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    askUnsaved = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };
    buildControls();
    resize(900, 520);
}

BackupEditor::~BackupEditor()
{
    // Done here and not left to Qt's deletion of child objects, so that the models go before the
    // document they were built on, while the editor's own members still exist.
    dropDocument();
}

void BackupEditor::buildControls()
{
    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    openButton = button(QStringLiteral("Open..."), "openButton");
    copyButton = button(QStringLiteral("Copy Recipe..."), "copyButton");
    deleteButton = button(QStringLiteral("Delete Recipe"), "deleteButton");
    undoButton = button(QStringLiteral("Undo"), "undoButton");
    redoButton = button(QStringLiteral("Redo"), "redoButton");
    saveButton = button(QStringLiteral("Save"), "saveButton");
    saveAsButton = button(QStringLiteral("Save As..."), "saveAsButton");
    closeButton = button(QStringLiteral("Close"), "closeButton");

    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z), as the platform has them.
    undoAction = new QAction(QStringLiteral("Undo"), this);
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = new QAction(QStringLiteral("Redo"), this);
    redoAction->setShortcuts(QKeySequence::Redo);
    for (QAction* action : {undoAction, redoAction}) {
        // The shortcut works while the focus is in this widget or one of its children. That
        // context needs the action to belong to the widget, which is what addAction() is for.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(undoAction, &QAction::triggered, this, [this] {
        if (document_ && !document_->readOnly()) {
            document_->undoStack().undo();
        }
    });
    connect(redoAction, &QAction::triggered, this, [this] {
        if (document_ && !document_->readOnly()) {
            document_->undoStack().redo();
        }
    });
    // The buttons trigger the actions, so a click and the shortcut take the same path and obey the
    // same enabled state.
    connect(undoButton, &QPushButton::clicked, undoAction, &QAction::trigger);
    connect(redoButton, &QPushButton::clicked, redoAction, &QAction::trigger);
    connect(openButton, &QPushButton::clicked, this, &BackupEditor::openButton_Click);
    connect(copyButton, &QPushButton::clicked, this, &BackupEditor::copyButton_Click);
    connect(deleteButton, &QPushButton::clicked, this, &BackupEditor::deleteButton_Click);
    connect(saveButton, &QPushButton::clicked, this, &BackupEditor::save);
    connect(saveAsButton, &QPushButton::clicked, this, &BackupEditor::saveAs);
    // Goes through close(), so closeEvent() can still ask about unsaved changes.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    readOnlyLabel = new QLabel(QStringLiteral("Read-only: a history entry is never changed. "
                                              "\"Save As...\" writes it into another folder."),
                               this);
    // Hidden until openFolder() is called for something read-only.
    readOnlyLabel->hide();
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tabs = new QTabWidget(this);
    recipeTable = editTable(tabs, "recipeTable");
    systemTable = editTable(tabs, "systemTable");
    systemTable->horizontalHeader()->setStretchLastSection(true);
    tabs->addTab(recipeTable, QStringLiteral("Recipes"));
    tabs->addTab(systemTable, QStringLiteral("System"));
    // Shows one of two pages: the reason why no document is open, or the tables.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(messageLabel);
    pages_->addWidget(tabs);
    changesLabel = new QLabel(this);
    changesLabel->setObjectName(QStringLiteral("changesLabel"));
    refusedLabel = new QLabel(this);
    refusedLabel->setObjectName(QStringLiteral("refusedLabel"));
    refusedLabel->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {openButton, copyButton, deleteButton, undoButton, redoButton}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    for (QPushButton* b : {saveButton, saveAsButton, closeButton}) {
        buttons->addWidget(b);
    }
    auto* footer = new QHBoxLayout;
    footer->addWidget(changesLabel);
    footer->addWidget(refusedLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(readOnlyLabel);
    layout->addWidget(pages_, 1);
    layout->addLayout(footer);
    // Comes last because it touches nearly every control made above. With no document it leaves
    // only Open and Close enabled.
    updateControls();
}

void BackupEditor::openFolder(const QString& folder, bool readOnly)
{
    // Cleaned to one spelling, without a trailing slash or "..", because saveAs() compares its
    // target with folder_ as text. It is set even when opening fails, so the title names the
    // folder that was tried.
    folder_ = QDir::cleanPath(folder);
    setWindowTitle(QStringLiteral("Edit Backup - %1").arg(QDir::toNativeSeparators(folder_)));
    readOnlyLabel->setVisible(readOnly);
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) {
        messageLabel->setText(
            QStringLiteral("%1 is no folder").arg(QDir::toNativeSeparators(folder_)));
        showDocument(nullptr);
        return;
    }
    // A folder that another program is writing is read all the same: its pair stays whole
    // until that program's last renames, and the save looks again.
    if (!readOnly) {
        // A folder in use is the one failure let through; any other puts its text on the message
        // page and leaves no document. A read-only folder is not settled at all.
        if (const Result<void> settled = settleBackupFolder(folder_, EditorJob);
            !settled && settled.kind() != FailureKind::InUse) {
            messageLabel->setText(settled.text());
            showDocument(nullptr);
            return;
        }
    }
    const Result<EditableBackup> read = EditableBackup::read(folder_);
    if (!read) {
        messageLabel->setText(read.text());
        showDocument(nullptr);
        return;
    }
    // showDocument() takes the document over, and dropDocument() deletes it when another takes its
    // place or the editor goes.
    showDocument(new BackupEditDocument(folder_, *read, readOnly, this));
}

void BackupEditor::dropDocument()
{
    // The order matters: the views let go of the models, then the models are deleted, then the
    // document they were built on. The other way round, a view or a model could reach something
    // already deleted.
    recipeTable->setModel(nullptr);
    systemTable->setModel(nullptr);
    delete recipeModel_;
    delete systemModel_;
    recipeModel_ = nullptr;
    systemModel_ = nullptr;
    if (document_) {
        // Cuts the connections first, so a signal sent during the deletion cannot run
        // updateControls() on a document that is half gone.
        document_->undoStack().disconnect(this);
        document_->disconnect(this);
        // document_ is not reset here. showDocument() assigns it right after the call, and a new
        // caller that lives on must do so too.
        delete document_;
    }
}

void BackupEditor::showDocument(BackupEditDocument* document)
{
    // Must come before the assignment, which would lose the pointer to the old document.
    dropDocument();
    document_ = document;
    refusedLabel->clear();
    if (!document_) {
        pages_->setCurrentWidget(messageLabel);
        updateControls();
        return;
    }
    recipeModel_ = new RecipeEditModel(*document_, this);
    systemModel_ = new SystemEditModel(*document_, this);
    recipeTable->setModel(recipeModel_);
    systemTable->setModel(systemModel_);
    recipeTable->resizeColumnsToContents();
    systemTable->resizeColumnToContents(0);
    // A tab works only if the backup has that part. Without recipes the System tab comes to the
    // front, so that a disabled tab is not the one shown.
    tabs->setTabEnabled(0, document_->backup().hasRecipes());
    tabs->setTabEnabled(1, document_->backup().hasSystem());
    tabs->setCurrentIndex(document_->backup().hasRecipes() ? 0 : 1);
    connect(recipeModel_, &RecipeEditModel::valueRefused, this, &BackupEditor::showRefusal);
    connect(systemModel_, &SystemEditModel::valueRefused, this, &BackupEditor::showRefusal);
    connect(document_, &BackupEditDocument::contentChanged, this, [this] {
        // A refusal belongs to the last attempt, so the next change that is accepted, an undo or a
        // save clears it.
        refusedLabel->clear();
        updateControls();
    });
    connect(&document_->undoStack(), &QUndoStack::cleanChanged, this,
            &BackupEditor::updateControls);
    // setModel() gives the table a new selection model, so this connection has to be made after it
    // and again for each document.
    connect(recipeTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BackupEditor::updateControls);
    pages_->setCurrentWidget(tabs);
    updateControls();
}

void BackupEditor::showRefusal(const QModelIndex& index, const QString& reason)
{
    refusedLabel->setText(reason);
    // The index tells by its model which table the value was refused in; the tip then appears at
    // the lower left corner of that cell.
    QTableView* table = index.model() == recipeModel_ ? recipeTable : systemTable;
    QToolTip::showText(table->viewport()->mapToGlobal(table->visualRect(index).bottomLeft()),
                       reason, table);
}

std::optional<int> BackupEditor::selectedRecipe() const
{
    const QModelIndex current = recipeTable->currentIndex();
    // There is no recipe model while no document is shown, so this also covers the message page.
    if (!recipeModel_ || !current.isValid()) {
        return std::nullopt;
    }
    // The number comes from the model, since a row is only a position: after a deletion the
    // numbers can have gaps.
    return recipeModel_->recipeAt(current.row());
}

void BackupEditor::updateControls()
{
    const bool editable = document_ && !document_->readOnly();
    // Needs an editable document as well as a selected row, so Copy and Delete stay disabled in a
    // history entry.
    const bool hasRecipe = editable && selectedRecipe().has_value();
    copyButton->setEnabled(hasRecipe);
    deleteButton->setEnabled(hasRecipe);
    undoAction->setEnabled(editable && document_->undoStack().canUndo());
    redoAction->setEnabled(editable && document_->undoStack().canRedo());
    undoButton->setEnabled(undoAction->isEnabled());
    redoButton->setEnabled(redoAction->isEnabled());
    saveButton->setEnabled(editable && document_->unsaved());
    // Allowed for a read-only document too, as this is how a history entry gets into a folder
    // where it can be edited.
    saveAsButton->setEnabled(document_ != nullptr);
    // Counts differing values, not steps. After a value is changed and then typed back, this says
    // "No changes" while Save stays enabled, because the stack holds two steps.
    changesLabel->setText(editable ? changesText(document_->changedValues()) : QString());
}

// True means the edit was written, and settleUnsaved() lets its caller go on because of it. Each
// way out that leaves the edit unwritten must therefore return false.
bool BackupEditor::save()
{
    if (!document_ || document_->readOnly()) {
        return false;
    }
    BackupEditSave request{folder_, QDateTime::currentDateTime(), QLocale::system()};
    // The files as last read here. They let the save notice that the folder was replaced
    // meanwhile, and the function set next then puts the question to the user.
    request.expected = document_->filesOnDisk();
    request.confirmReplaced = [this] {
        return prompts_.confirmOkCancel(
            QStringLiteral("The backup in %1 was replaced since it was opened here.\r"
                           "Press OK to replace it with this one (it is kept in the history) "
                           "or\rCancel to keep it")
                .arg(QDir::toNativeSeparators(folder_)));
    };
    const Result<SaveEnd> end = saveBackupEdit(document_->backup(), request);
    if (!end) {
        prompts_.inform(end.text());
        return false;
    }
    // The user chose to keep the other backup. The document stays open with its changes unsaved,
    // and no message follows, since the choice was just made.
    if (*end == SaveEnd::KeptReplaced) {
        return false;
    }
    // What the folder holds now is what the next save expects to find there.
    if (const Result<EditableBackup> reread = EditableBackup::read(folder_)) {
        document_->saved(*reread);
    } else {
        openFolder(folder_, false); // shows why it cannot be read
    }
    // Also true when the second read failed: the write had succeeded by then, and openFolder() has
    // put the reason on the message page.
    return true;
}

bool BackupEditor::saveAs()
{
    if (!document_) {
        return false;
    }
    const QString chosen = chooseFolder(QStringLiteral("Save As"), historyOwner(folder_));
    if (chosen.isEmpty()) {
        return false;
    }
    const QString target = QDir::cleanPath(chosen);
    // The folder dialog can reach any folder, so the rule that history entries stay as they are is
    // enforced on the answer, before anything is written.
    if (isHistoryEntry(target)) {
        prompts_.inform(QStringLiteral("A history entry is never changed: choose another folder."));
        return false;
    }
    // Saving onto the open folder is an ordinary save, with its check for files replaced meanwhile
    // and with the undo steps kept. This works because both paths were cleaned the same way.
    if (target == folder_) {
        return save();
    }
    // The question comes up only when there is something to replace. In an empty folder the save
    // goes ahead at once.
    if (holdsBackupFiles(target) &&
        !prompts_.confirmOkCancel(QStringLiteral("%1 holds a backup already.\r"
                                                 "Press OK to replace it (it is kept in the "
                                                 "history) or\rCancel to keep it")
                                      .arg(QDir::toNativeSeparators(target)))) {
        return false;
    }
    // Passes neither expected files nor a question of its own, unlike save(): this folder was not
    // read here, and replacing a backup in it has just been agreed to.
    const Result<SaveEnd> end = saveBackupEdit(
        document_->backup(), {target, QDateTime::currentDateTime(), QLocale::system()});
    if (!end) {
        prompts_.inform(end.text());
        return false;
    }
    // The editor moves on to the new folder, editable even if the source was a history entry. The
    // old document goes together with its undo steps; the folder it came from is not written.
    openFolder(target, false);
    return true;
}

// True tells the caller that it may go on: there was nothing unsaved, the save succeeded, or the
// user gave the changes up.
bool BackupEditor::settleUnsaved()
{
    if (!document_ || !document_->unsaved()) {
        return true;
    }
    switch (askUnsaved(QStringLiteral("The changes to %1 are not saved.\nSave them?")
                           .arg(QDir::toNativeSeparators(folder_)))) {
    case QMessageBox::Save:
        // A save that failed or was called off stops the caller as well, so the changes are not
        // lost with the document.
        return save();
    case QMessageBox::Discard:
        // Nothing is undone here; the document holds its changes until it is dropped.
        return true;
    // Cancel, which is also what Escape or closing the question box gives.
    default:
        return false;
    }
}

void BackupEditor::closeEvent(QCloseEvent* event)
{
    if (!settleUnsaved()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
}

void BackupEditor::openButton_Click()
{
    // Settled before a folder is chosen. If that choice is then cancelled, the present document
    // simply stays open.
    if (!settleUnsaved()) {
        return;
    }
    const QString chosen = chooseFolder(QStringLiteral("Edit Backup"), folder_);
    if (!chosen.isEmpty()) {
        // The chosen path decides the mode: a history entry opens read-only, any other folder for
        // editing.
        openFolder(chosen, isHistoryEntry(chosen));
    }
}

void BackupEditor::copyButton_Click()
{
    const std::optional<int> from = selectedRecipe();
    if (!document_ || !from) {
        return;
    }
    const std::optional<int> to = askCopyTarget(*from);
    if (!to) {
        return;
    }
    // Becomes true just when the target exists, and the copy goes ahead with it only after the
    // user agrees below. The document thus never replaces a recipe unasked.
    const bool overwrite = document_->backup().recipeLine(*to).has_value();
    if (overwrite &&
        !prompts_.confirmOkCancel(QStringLiteral("Recipe %1 exists already.\r"
                                                 "Press OK to replace it with recipe %2 or\r"
                                                 "Cancel to keep it")
                                      .arg(*to)
                                      .arg(*from))) {
        return;
    }
    // On success the document has already sent contentChanged by the time this returns, so the
    // refusal text is cleared and the controls are up to date with the new values.
    if (const Result<void> copied = document_->copyRecipe(*from, *to, overwrite); !copied) {
        refusedLabel->setText(copied.text());
        return;
    }
    // The row is looked up after the copy, since a target that did not exist before had no row
    // until then.
    recipeTable->setCurrentIndex(recipeModel_->index(recipeModel_->rowOf(*to), 0));
}

void BackupEditor::deleteButton_Click()
{
    const std::optional<int> recipe = selectedRecipe();
    if (!document_ || !recipe) {
        return;
    }
    // The text names the recipe twice, and the single arg() fills both places.
    if (!prompts_.confirmOkCancel(
            QStringLiteral("Recipe %1 is removed from Recipes.ZC5.\r"
                           "A restore will not remove it from a unit: a unit that holds "
                           "recipe %1 keeps it.\rPress OK to delete it or\rCancel to keep it")
                .arg(*recipe))) {
        return;
    }
    // Only a refusal needs handling here; after a deletion contentChanged brings the controls up
    // to date.
    if (const Result<void> deleted = document_->deleteRecipe(*recipe); !deleted) {
        refusedLabel->setText(deleted.text());
    }
}

} // namespace zcv::gui
