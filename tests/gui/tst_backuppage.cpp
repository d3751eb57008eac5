// The "Backup / Restore" page: folder choice, Back-Up with the recipe selection, Restore.

#include "SimPeer.h"
#include "WindowBench.h"

#include "gui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// Drives the backup page through its widgets, against a simulated unit of five recipes and a
// temporary backup folder. PageBench joins the unit to the port before the window starts and then
// points the page at the folder; each test builds a bench of its own, so no choice or file carries
// over. A test presses buttons, has the answers to questions laid ready in the prompts, and lets a
// started job run out with settle() before it looks. What happened is read from the status line,
// the folder's files and the lines the unit heard.
struct PageBench : WindowBench
{
    PageBench() : peer(zsim::UnitState::makeDefault(true, 5))
    {
        port.setPeer(&peer);
        QVERIFY(startUp());
        QVERIFY(jobs().folders().setPath(backups.path()));
    }
    BackupRestoreJobs& jobs() { return *window.backupRestoreJobs; }
    BackupRestorePage& page() { return *window.backupRestore; }
    // The recipes a backup asked for, in the order asked. Only the read of parameter 4 is counted,
    // so a recipe appears once however many of its values are read: "# R 2 4" splits at the spaces
    // and gives "2", while "# R 2 14" fails the test for " 4". Lines that start with "# R 0" are
    // system reads, not recipes.
    QStringList recipesRead()
    {
        QStringList read;
        for (const QByteArray& line : peer.unit().linesHeard()) {
            if (line.startsWith("# R ") && line.endsWith(" 4") && !line.startsWith("# R 0")) {
                read.append(QString::fromLatin1(line.split(' ').at(2)));
            }
        }
        return read;
    }

    SimPeer peer;
    QTemporaryDir backups;
};

} // namespace

class TestBackupPage : public QObject
{
    Q_OBJECT
private slots:
    void startUpPutsNinetyNine();
    void backupThroughTheDialog();
    void limitIsTakenWhenBackUpIsPressed();
    void cancelDestroysTheDialog();
    void overwriteQuestionCancelled();
    void restoreWritesTheFilesBack();
    void enterStartsNoBackup_data();
    void enterStartsNoBackup();
    void newFolder();
    void closingDuringTheNewFolderPause();
    void onlyADoubleClickOpensAFolder();
    void pickingTheCurrentDriveKeepsTheFolder();
};

// The selection dialog exists from the start, hidden, with its own first state: "All", the number
// 99 and the boxes checked. A dialog made after a Cancel starts differently, see
// cancelDestroysTheDialog.
void TestBackupPage::startUpPutsNinetyNine()
{
    PageBench b;
    FrmBackup* dialog = b.jobs().recipeSelection();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->recipeMaxText(), QStringLiteral("99"));
    QVERIFY(dialog->rangeOptions[0]->isChecked());
    // The boxes count from 0, so element 98 is recipe 99.
    QVERIFY(dialog->recipeBoxes[0]->isChecked() && dialog->recipeBoxes[98]->isChecked());
    QVERIFY(!dialog->TextRecipeMax->isEnabled());
    QVERIFY(!dialog->clearAllButton->isEnabled());
}

void TestBackupPage::backupThroughTheDialog()
{
    PageBench b;
    b.page().OptionRecipe->setChecked(true);
    b.page().CmdBackUp->click();
    FrmBackup* dialog = b.jobs().recipeSelection();
    QVERIFY(dialog->isVisible());
    // The open dialog is no job yet, so the pages stay on.
    QVERIFY(b.window.MainTab->isEnabled());

    dialog->rangeOptions[2]->click(); // "Selection"
    // Needs "Selection" first, as the button is off under "All". Clearing matters because the
    // boxes start checked: the two clicks below would otherwise take recipes 2 and 4 out instead
    // of putting them in.
    dialog->clearAllButton->click();
    dialog->recipeBoxes[1]->click();
    dialog->recipeBoxes[3]->click();
    dialog->okButton->click();
    QVERIFY(b.settle());

    QVERIFY(!dialog->isVisible());
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QCOMPARE(b.recipesRead(), (QStringList{"2", "4"}));
    QVERIFY(QFile::exists(b.backups.filePath("Recipes.ZC5")));
    QVERIFY(!QFile::exists(b.backups.filePath("System.ZC5")));
    QVERIFY(b.page().CmdBackUp->isEnabled());
    // OK only hid the dialog: the next Back-Up shows the same choices.
    b.prompts.confirmAnswers = {true};
    // Recipes.ZC5 is in the folder now, hence the answer laid ready for the overwrite question.
    b.page().CmdBackUp->click();
    QCOMPARE(b.jobs().recipeSelection(), dialog);
    QVERIFY(dialog->rangeOptions[2]->isChecked());
    QVERIFY(dialog->recipeBoxes[1]->isChecked() && !dialog->recipeBoxes[0]->isChecked());
}

// The number is taken at the click on Back-Up, not at OK. With five recipes in the unit a late
// change would show: a limit of 4 would read 1 to 4 and "All" would read 1 to 5, but the unit is
// asked for 1 and 2 only.
void TestBackupPage::limitIsTakenWhenBackUpIsPressed()
{
    PageBench b;
    b.page().OptionRecipe->setChecked(true);
    FrmBackup* dialog = b.jobs().recipeSelection();
    dialog->rangeOptions[1]->click();
    dialog->TextRecipeMax->setText("2");
    b.page().CmdBackUp->click();
    // A number typed now counts only at the next Back-Up.
    dialog->TextRecipeMax->setText("4");
    dialog->rangeOptions[0]->click();
    dialog->okButton->click();
    QVERIFY(b.settle());
    QCOMPARE(b.recipesRead(), (QStringList{"1", "2"}));
}

void TestBackupPage::cancelDestroysTheDialog()
{
    PageBench b;
    b.page().CmdBackUp->click();
    // A QPointer turns null when its object is destroyed, which is how the deletion is seen
    // without touching a dead dialog.
    QPointer<FrmBackup> first = b.jobs().recipeSelection();
    first->cancelButton->click();
    // A deferred delete normally waits for the event loop, which this test does not enter here, so
    // the pending ones are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(b.peer.unit().linesHeard().isEmpty());

    // A new dialog in its first state: "All", an empty number box, no box checked.
    b.page().CmdBackUp->click();
    // Fetched anew, since the first dialog is gone.
    FrmBackup* second = b.jobs().recipeSelection();
    QVERIFY(second->isVisible());
    QVERIFY(second->rangeOptions[0]->isChecked());
    QVERIFY(second->recipeMaxText().isEmpty());
    QVERIFY(!second->recipeBoxes[0]->isChecked());
    second->cancelButton->click();
}

void TestBackupPage::overwriteQuestionCancelled()
{
    PageBench b;
    // An empty file is enough: the question depends on the file being there, not on what it holds.
    QFile f(b.backups.filePath("System.ZC5"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    b.prompts.confirmAnswers = {false};
    b.page().CmdBackUp->click();
    QCOMPARE(b.prompts.questions.size(), 1);
    QVERIFY(b.prompts.questions.first().startsWith("System backup file already exists."));
    // A refused question ends the click before the selection dialog is shown.
    QVERIFY(!b.jobs().recipeSelection()->isVisible());
    QVERIFY(b.window.MainTab->isEnabled());
}

void TestBackupPage::restoreWritesTheFilesBack()
{
    PageBench b;
    b.page().CmdBackUp->click();
    b.jobs().recipeSelection()->okButton->click();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));

    // Changed after the backup, so the unit and the file differ, and only a write by the restore
    // can remove the value again.
    b.peer.unit().state().system[101] = "changed";
    b.page().CmdRestore->click();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(b.peer.unit().state().system[101] != "changed");
    QVERIFY(b.window.MainTab->isEnabled());
}

// Qt Test calls this first and then runs enterStartsNoBackup once per row; box 4 is the one for
// recipe 5.
void TestBackupPage::enterStartsNoBackup_data()
{
    QTest::addColumn<int>("box"); // element of the recipe boxes, or -1 for the number box
    QTest::newRow("number box") << -1;
    QTest::newRow("check box") << 4;
}

// Enter in the dialog must not press OK: a backup starts only when OK itself is clicked.
void TestBackupPage::enterStartsNoBackup()
{
    QFETCH(int, box);
    PageBench b;
    b.page().CmdBackUp->click();
    FrmBackup* dialog = b.jobs().recipeSelection();
    QVERIFY(dialog->isVisible());
    dialog->rangeOptions[1]->click(); // "All up to recipe number": the number box takes input
    // The cast gives both arms of the conditional the type QWidget*.
    QWidget* target =
        box < 0 ? static_cast<QWidget*>(dialog->TextRecipeMax) : dialog->recipeBoxes[box];
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    // The keypad's Enter is a key code of its own, and a QDialog lets both keys press its default
    // button.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);

    QVERIFY(dialog->isVisible());
    QVERIFY(b.peer.unit().linesHeard().isEmpty());
    // Qt turns autoDefault on by itself for a push button inside a QDialog, so a button added
    // later would answer Enter unless it is switched off there too.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
    }
}

void TestBackupPage::newFolder()
{
    PageBench b;
    // The name box is still empty, so the click gives the hint and makes nothing.
    b.page().CmdNewDir->click();
    QCOMPARE(b.prompts.messages.last(),
             QStringLiteral("Please enter a directory name in the box provided"));

    b.page().TextNewDir->setText("Backup1");
    b.page().CmdNewDir->click();
    // Opened after a short pause.
    const QString made = QDir::toNativeSeparators(b.backups.filePath("Backup1"));
    // The click returns before the folder is opened, so the path is polled for up to five seconds.
    QVERIFY(waitUntil([&] { return b.jobs().folders().path() == made; }, 5000));
    QCOMPARE(b.page().TextNewDir->text(), QStringLiteral("Backup1"));

    // The same name again, below the new folder, works; in the old place it would not.
    QVERIFY(b.jobs().folders().setPath(b.backups.path()));
    // Backup1 stands below this folder already, so making it fails and the page stays where it
    // was.
    b.page().CmdNewDir->click();
    QCOMPARE(b.prompts.messages.last(), QStringLiteral("Error creating directory. Please check"));
    QCOMPARE(b.jobs().folders().path(), QDir::toNativeSeparators(b.backups.path()));
}

// Closing the window during the pause after the folder is made ends the program cleanly.
void TestBackupPage::closingDuringTheNewFolderPause()
{
    PageBench b;
    b.page().TextNewDir->setText("Backup1");
    b.page().CmdNewDir->click();
    b.window.close();
    // Closing only hides the window; the bench still owns it, so the step waiting for the pause's
    // end has its objects.
    QVERIFY(b.window.isHidden());
    QVERIFY(QFileInfo(b.backups.filePath("Backup1")).isDir());
    // The pause's end finds the window closed, and opens the folder all the same.
    const QString made = QDir::toNativeSeparators(b.backups.filePath("Backup1"));
    QVERIFY(waitUntil([&] { return b.jobs().folders().path() == made; }, 5000));
}

void TestBackupPage::onlyADoubleClickOpensAFolder()
{
    PageBench b;
    QVERIFY(QDir(b.backups.path()).mkdir("Sub"));
    // Set again because "Sub" was made after the bench opened the folder, and the list has to read
    // it anew.
    QVERIFY(b.jobs().folders().setPath(b.backups.path()));
    QListWidget* list = b.page().DirBackup;
    const QList<QListWidgetItem*> found = list->findItems("Sub", Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    // Selecting alone must leave the path as it is; only the signal sent below opens the folder.
    list->setCurrentItem(found.first());
    QCOMPARE(b.jobs().folders().path(), QDir::toNativeSeparators(b.backups.path()));
    emit list->itemDoubleClicked(found.first());
    QCOMPARE(b.jobs().folders().path(), QDir::toNativeSeparators(b.backups.filePath("Sub")));
    // The drive list shows the drive that holds the folder.
    QVERIFY(!b.page().Drive1->currentText().isEmpty());
}

void TestBackupPage::pickingTheCurrentDriveKeepsTheFolder()
{
    PageBench b;
    QVERIFY(QDir(b.backups.path()).mkdir("Sub"));
    QVERIFY(b.jobs().folders().setPath(b.backups.filePath("Sub")));
    QComboBox* drives = b.page().Drive1;
    const int current = drives->currentIndex();
    QVERIFY(current >= 0);

    // A combo box sends activated even when the user picks the entry already shown. Treating that
    // as a change of drive would throw the page from "Sub" back to the drive's top folder.
    emit drives->activated(current);
    QCOMPARE(b.jobs().folders().path(), QDir::toNativeSeparators(b.backups.filePath("Sub")));
    QVERIFY(b.prompts.messages.isEmpty());

    // Another drive still opens that drive.
    const int other = current == 0 ? 1 : 0;
    // Makes sure the other index exists before it is used.
    QVERIFY(drives->count() > 1);
    drives->setCurrentIndex(other);
    // setCurrentIndex does not send activated, so the user's pick is signalled by hand.
    emit drives->activated(other);
    QCOMPARE(b.jobs().folders().path(), QDir::toNativeSeparators(QDir::cleanPath(
                                            QDir::fromNativeSeparators(drives->itemText(other)))));
}

QTEST_MAIN(TestBackupPage)
#include "tst_backuppage.moc"
