// Tools > "Edit Backup..." and the editor it opens, on the window's doubles: values edited in
// their cells, undone and redone by the keys, a recipe copied and deleted, the pair saved with
// the replaced one in the history; a refused value keeps its cell; a history entry opened
// read-only and saved into another folder; a pair replaced on disk, closing with changes, and
// a file the reader refuses.

#include "BackupPairFiles.h"
#include "WindowBench.h"

#include "backup/BackupHistory.h"
#include "gui/BackupEditor.h"
#include "gui/RecipeEditModel.h"
#include "gui/SystemEditModel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The window with the backup page on a folder that holds the current pair of the fixtures.
struct EditorBench : WindowBench
{
    EditorBench()
    {
        writeFile("config.ini", "[Settings]\r\nPort=1\r\n");
        window.Form_Load();
        pair::writePair(backups.path(), pair::currentRecipes(), pair::currentSystem());
        QVERIFY(window.backupRestoreJobs->folders().setPath(backups.path()));
    }
    BackupEditor* openEditor()
    {
        window.backupEditors->editAction->trigger();
        BackupEditor* editor = window.backupEditors->editors().value(0);
        if (editor) {
            QApplication::setActiveWindow(editor); // where the keys go
        }
        return editor;
    }
    QString backupFile(const QString& name) const { return QDir(backups.path()).filePath(name); }

    QTemporaryDir backups;
};

QModelIndex recipeCell(BackupEditor* editor, int recipe, int column)
{
    const auto* model = static_cast<const RecipeEditModel*>(editor->recipeTable->model());
    return model->index(model->rowOf(recipe), column);
}

// Types text into the cell as a user does: the cell's editor opens, takes the keys and Return.
void typeInto(QTableView* view, const QModelIndex& index, const QString& text)
{
    view->setCurrentIndex(index);
    view->edit(index);
    QLineEdit* line = nullptr;
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible()) {
            line = e;
        }
    }
    QVERIFY2(line, "no editor opened in the cell");
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // The cell's delegate commits the value it took in a queued call.
    QCoreApplication::processEvents();
}

QString text(const QModelIndex& index)
{
    return index.data().toString();
}

bool marked(const QModelIndex& index)
{
    return index.data(Qt::FontRole).value<QFont>().bold();
}

QByteArray afterFirstLine(const QByteArray& file)
{
    return file.mid(file.indexOf("\r\n") + 2);
}

const QByteArray Recipe5With62 = "\t10\t20\t30\t62\t80\t90\t5\t6\t100\t-2000\t400\t1\t500\t50\t0"
                                 "\t999\t0\t12\t3\t40\t1\t300\t20\t2\t1\r\n";

} // namespace

class TestBackupEditor : public QObject
{
    Q_OBJECT
private slots:
    void editsUndoesCopiesDeletesAndSaves();
    void refusedValueKeepsItsCell();
    void historyEntryOpensReadOnlyAndSavesAs();
    void replacedPairIsNotOverwrittenWithoutAQuestion();
    void closingWithChangesAsks();
    void fileTheReaderRefusesShowsItsMessage();
};

void TestBackupEditor::editsUndoesCopiesDeletesAndSaves()
{
    EditorBench b;
    BackupEditor* editor = b.openEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->windowTitle(), "Edit Backup - " + QDir::toNativeSeparators(b.backups.path()));
    QCOMPARE(editor->tabs->tabText(0), "Recipes");
    QCOMPARE(editor->tabs->tabText(1), "System");
    QAbstractItemModel* recipes = editor->recipeTable->model();
    QCOMPARE(recipes->rowCount(), 3);
    QCOMPARE(recipes->columnCount(), 26);
    QCOMPARE(recipes->headerData(0, Qt::Horizontal).toString(), "Recipe No.");
    QCOMPARE(recipes->headerData(4, Qt::Horizontal).toString(), "Moisture target");
    QCOMPARE(text(recipeCell(editor, 5, 0)), "5");
    QCOMPARE(editor->changesLabel->text(), "No changes");
    QVERIFY(!editor->saveButton->isEnabled());

    const QModelIndex target = recipeCell(editor, 5, 4);
    typeInto(editor->recipeTable, target, "62");
    QCOMPARE(text(target), "62");
    QVERIFY(marked(target));
    QVERIFY(!marked(recipeCell(editor, 5, 5)));
    QCOMPARE(editor->changesLabel->text(), "1 value changed");
    QVERIFY(editor->saveButton->isEnabled());

    // The platform's keys for undo and redo (Ctrl+Z; Ctrl+Y on Windows).
    QCOMPARE(editor->undoAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QCOMPARE(editor->redoAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    QTest::keySequence(editor->recipeTable, QKeySequence(QKeySequence::Undo));
    QCOMPARE(text(target), "60");
    QVERIFY(!marked(target));
    QCOMPARE(editor->changesLabel->text(), "No changes");
    QVERIFY(!editor->saveButton->isEnabled());
    QTest::keySequence(editor->recipeTable, QKeySequence(QKeySequence::Redo));
    QCOMPARE(text(target), "62");

    // Recipe 5 copied to the free number 3, then over recipe 1 after a question.
    editor->recipeTable->setCurrentIndex(recipeCell(editor, 5, 0));
    QList<int> targets{3, 1};
    editor->askCopyTarget = [&](int from) {
        return from == 5 ? std::optional<int>(targets.takeFirst()) : std::nullopt;
    };
    editor->copyButton->click();
    QCOMPARE(recipes->rowCount(), 4);
    QCOMPARE(text(recipeCell(editor, 3, 4)), "62");
    QVERIFY(marked(recipeCell(editor, 3, 1)));
    QCOMPARE(editor->changesLabel->text(), "26 values changed");
    editor->recipeTable->setCurrentIndex(recipeCell(editor, 5, 0));
    b.prompts.confirmAnswers = {true};
    editor->copyButton->click();
    QCOMPARE(
        b.prompts.questions.value(0),
        "Recipe 1 exists already.\rPress OK to replace it with recipe 5 or\rCancel to keep it");
    QCOMPARE(text(recipeCell(editor, 1, 1)), "10");

    // Deleting says what a restore will not do.
    editor->recipeTable->setCurrentIndex(recipeCell(editor, 7, 0));
    b.prompts.confirmAnswers = {true};
    editor->deleteButton->click();
    QCOMPARE(b.prompts.questions.value(1),
             "Recipe 7 is removed from Recipes.ZC5.\rA restore will not remove it from a unit: a "
             "unit that holds recipe 7 keeps it.\rPress OK to delete it or\rCancel to keep it");
    QCOMPARE(recipes->rowCount(), 3);

    editor->saveButton->click();
    QCOMPARE(b.prompts.messages, QStringList());
    QCOMPARE(afterFirstLine(readFile(b.backupFile("Recipes.ZC5"))),
             pair::CurrentRecipeLabels + pair::Marker + "1" + Recipe5With62 + "3" + Recipe5With62 +
                 "5" + Recipe5With62);
    QCOMPARE(afterFirstLine(readFile(b.backupFile("System.ZC5"))),
             pair::CurrentSystemLabels + pair::Marker + pair::CurrentSystemValues);
    QCOMPARE(editor->changesLabel->text(), "No changes");
    QVERIFY(!marked(recipeCell(editor, 3, 1)));
    QVERIFY(!editor->saveButton->isEnabled());

    // The replaced pair is an "edited" entry of the history, whole.
    const QList<HistoryEntry> entries = readHistory(b.backups.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, HistoryKind::Edited);
    QCOMPARE(readFile(QDir(entries[0].path).filePath("Recipes.ZC5")), pair::currentRecipes());
    QCOMPARE(readFile(QDir(entries[0].path).filePath("System.ZC5")), pair::currentSystem());
    b.window.historyJobs->openHistory(b.backups.path());
    QCOMPARE(b.window.historyJobs->historyDialog()->historyTable->item(1, 1)->text(), "edited");

    // The steps before the save can still be undone: recipe 7 comes back, marked.
    QTest::keySequence(editor->recipeTable, QKeySequence(QKeySequence::Undo));
    QCOMPARE(recipes->rowCount(), 4);
    QVERIFY(marked(recipeCell(editor, 7, 1)));
    QVERIFY(editor->saveButton->isEnabled());
}

void TestBackupEditor::refusedValueKeepsItsCell()
{
    EditorBench b;
    BackupEditor* editor = b.openEditor();
    QVERIFY(editor);
    const QModelIndex target = recipeCell(editor, 5, 4);
    typeInto(editor->recipeTable, target, "6x");
    QCOMPARE(text(target), "60");
    QVERIFY(!marked(target));
    QCOMPARE(editor->refusedLabel->text(),
             "recipe 5 Moisture target: \"6x\" is no whole number from -2147483648 to 2147483647");
    QCOMPARE(editor->changesLabel->text(), "No changes");
    QVERIFY(!editor->undoButton->isEnabled());

    // Recipe 7 ends before "Calibration Type": the cell is not held and takes nothing.
    const QModelIndex past = recipeCell(editor, 7, 25);
    QVERIFY(!(past.flags() & Qt::ItemIsEditable));
    QCOMPARE(past.data(Qt::ToolTipRole).toString(), "Not held: the unit ended this line before it");
    QVERIFY(recipeCell(editor, 7, 20).flags() & Qt::ItemIsEditable);

    // The password shows as the compare shows it; a value typed replaces it.
    editor->tabs->setCurrentIndex(1);
    const QModelIndex password =
        editor->systemTable->model()->index(3, SystemEditModel::ValueColumn);
    QCOMPARE(editor->systemTable->model()->index(3, 0).data().toString(), "Password");
    QCOMPARE(text(password), "(hidden)");
    QCOMPARE(password.data(Qt::EditRole).toString(), QString());
    typeInto(editor->systemTable, password, "4321");
    QCOMPARE(text(password), "(hidden)");
    QVERIFY(marked(password));
    QCOMPARE(editor->changesLabel->text(), "1 value changed");
    QVERIFY(editor->refusedLabel->text().isEmpty());
}

void TestBackupEditor::historyEntryOpensReadOnlyAndSavesAs()
{
    EditorBench b;
    // An entry whose recipe 5 holds 62, as an earlier edit left it.
    const Result<QString> entry =
        createEntryFolder(b.backups.path(), QDateTime(QDate(2020, 1, 10), QTime(10, 0)));
    QVERIFY(entry);
    const QByteArray entryRecipes =
        pair::CurrentHeader + pair::CurrentRecipeLabels + pair::Marker + "5" + Recipe5With62;
    pair::writePair(*entry, entryRecipes, QByteArray());
    HistoryEntry described = describeBackupFiles(*entry);
    described.path = *entry;
    described.kind = HistoryKind::Replaced;
    described.time = QDateTime(QDate(2020, 1, 10), QTime(10, 0));
    QVERIFY(writeEntryFile(described));

    b.window.historyJobs->openHistory(b.backups.path());
    BackupHistoryDialog* history = b.window.historyJobs->historyDialog();
    history->selectRows({1});
    history->editButton->click();
    BackupEditor* editor = b.window.backupEditors->editors().value(0);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), "Edit Backup - " + QDir::toNativeSeparators(*entry));
    QVERIFY(editor->readOnlyLabel->isVisible());
    QVERIFY(!(recipeCell(editor, 5, 4).flags() & Qt::ItemIsEditable));
    QVERIFY(!editor->tabs->isTabEnabled(1)); // the entry holds Recipes.ZC5 only
    QVERIFY(!editor->saveButton->isEnabled());
    editor->recipeTable->setCurrentIndex(recipeCell(editor, 5, 0));
    QVERIFY(!editor->copyButton->isEnabled());
    QVERIFY(editor->saveAsButton->isEnabled());

    // Not into a history entry, which is never changed.
    editor->chooseFolder = [&](const QString&, const QString&) { return *entry; };
    QVERIFY(!editor->saveAs());
    QCOMPARE(b.prompts.messages,
             QStringList{"A history entry is never changed: choose another folder."});

    // Over the current pair after a question: it goes into the history, as an edit's does.
    editor->chooseFolder = [&](const QString&, const QString& start) {
        return start; // the backup folder the entry belongs to
    };
    b.prompts.confirmAnswers = {true};
    QVERIFY(editor->saveAs());
    QCOMPARE(b.prompts.questions.value(0),
             QDir::toNativeSeparators(b.backups.path()) +
                 " holds a backup already.\rPress OK to replace it (it is kept in the history) "
                 "or\rCancel to keep it");
    QCOMPARE(afterFirstLine(readFile(b.backupFile("Recipes.ZC5"))), afterFirstLine(entryRecipes));
    QCOMPARE(readFile(b.backupFile("System.ZC5")), pair::currentSystem());
    QCOMPARE(readFile(*entry + "/Recipes.ZC5"), entryRecipes);
    QCOMPARE(readHistory(b.backups.path()).first().kind, HistoryKind::Edited);
    // The editor goes on with the folder it wrote.
    QCOMPARE(editor->windowTitle(), "Edit Backup - " + QDir::toNativeSeparators(b.backups.path()));
    QVERIFY(!editor->readOnlyLabel->isVisible());
    QVERIFY(recipeCell(editor, 5, 4).flags() & Qt::ItemIsEditable);
}

void TestBackupEditor::replacedPairIsNotOverwrittenWithoutAQuestion()
{
    EditorBench b;
    BackupEditor* editor = b.openEditor();
    QVERIFY(editor);
    typeInto(editor->recipeTable, recipeCell(editor, 1, 1), "8");
    // A backup replaces the pair meanwhile.
    const QByteArray replaced = pair::CurrentHeader + pair::CurrentRecipeLabels + pair::Marker;
    writeFile(b.backupFile("Recipes.ZC5"), replaced);

    b.prompts.confirmAnswers = {false};
    editor->saveButton->click();
    QCOMPARE(b.prompts.questions,
             QStringList{"The backup in " + QDir::toNativeSeparators(b.backups.path()) +
                         " was replaced since it was opened here.\rPress OK to replace it with "
                         "this one (it is kept in the history) or\rCancel to keep it"});
    QCOMPARE(readFile(b.backupFile("Recipes.ZC5")), replaced);
    QCOMPARE(readHistory(b.backups.path()).size(), 0);
    QVERIFY(editor->saveButton->isEnabled());

    b.prompts.confirmAnswers = {true};
    editor->saveButton->click();
    QVERIFY(readFile(b.backupFile("Recipes.ZC5")).contains("\r\n1\t8\t21\t"));
    QCOMPARE(readFile(QDir(readHistory(b.backups.path()).first().path).filePath("Recipes.ZC5")),
             replaced);
}

void TestBackupEditor::closingWithChangesAsks()
{
    EditorBench b;
    BackupEditor* editor = b.openEditor();
    QVERIFY(editor);
    typeInto(editor->recipeTable, recipeCell(editor, 1, 1), "8");
    QStringList asked;
    QList<QMessageBox::StandardButton> answers{QMessageBox::Cancel, QMessageBox::Cancel,
                                               QMessageBox::Discard};
    editor->askUnsaved = [&](const QString& question) {
        asked << question;
        return answers.takeFirst();
    };

    QVERIFY(!editor->close());
    QVERIFY(editor->isVisible());
    // The main window stays too while the editor keeps its changes.
    QVERIFY(!b.window.close());
    QVERIFY(b.window.backupEditors->editors().contains(editor));
    QCOMPARE(asked.value(0), "The changes to " + QDir::toNativeSeparators(b.backups.path()) +
                                 " are not saved.\nSave them?");

    const QPointer<BackupEditor> closing(editor);
    QVERIFY(editor->close());
    QVERIFY(waitUntil([&] { return closing.isNull(); }, 5000));
    QCOMPARE(asked.size(), 3);
    QCOMPARE(readFile(b.backupFile("Recipes.ZC5")), pair::currentRecipes());
}

void TestBackupEditor::fileTheReaderRefusesShowsItsMessage()
{
    EditorBench b;
    writeFile(b.backupFile("Recipes.ZC5"),
              QByteArray(pair::currentRecipes()).replace("\r\n", "\n"));
    BackupEditor* editor = b.openEditor();
    QVERIFY(editor);
    QCOMPARE(editor->messageLabel->text(), "Recipes.ZC5, line 1: the line does not end in CR LF");
    QVERIFY(editor->messageLabel->isVisible());
    QVERIFY(!editor->tabs->isVisible());
    QVERIFY(!editor->saveAsButton->isEnabled());
    QVERIFY(editor->document() == nullptr);
}

QTEST_MAIN(TestBackupEditor)
#include "tst_backupeditor.moc"
