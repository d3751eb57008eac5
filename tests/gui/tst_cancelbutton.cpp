// The window's Cancel beside the progress bar, and Esc: on the virtual clock, with the window's
// own buttons. A stopped job leaves what its last text says, and no question waits on.

#include "SimPeer.h"
#include "TestFiles.h"
#include "WindowBench.h"

#include "backup/BackupFiles.h"
#include "mixlog/MixLogJob.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The window on a unit of three recipes, its backup folder the bench's folder.
struct CancelWindow : WindowBench
{
    CancelWindow()
    {
        port.setPeer(&unit);
        QVERIFY(startUp());
        window.backupRestoreJobs->folders().setPath(folder.path());
        prompts.messages.clear();
    }
    ~CancelWindow() { session.shutDown(); } // before the unit goes

    void backUp()
    {
        window.backupRestore->CmdBackUp->click();
        window.backupRestoreJobs->recipeSelection()->okButton->click();
    }
    // Presses press (on the window's thread) once the status line shows text.
    void pressWhen(const QString& text, const std::function<void()>& press)
    {
        clock.setPumpHook([this, text, press, pressed = false]() mutable {
            if (!pressed && status.text() == text) {
                pressed = true;
                inWindow(press);
            }
        });
    }

    SimPeer unit{zsim::UnitState::makeDefault(true, 3)};
};

} // namespace

class TestCancelButton : public QObject
{
    Q_OBJECT
private slots:
    void cancelStopsABackup();
    void escapeStopsARestore();
    void onlyForTheJobsItStops();
    void cancelAnswersTheOpenQuestion();
    void closingAnswersTheOpenQuestion();
    void nextJobHearsNothingOfAStoppedDownload();
};

void TestCancelButton::cancelStopsABackup()
{
    CancelWindow b;
    bool shownDuringTheJob = false;
    b.pressWhen("Recipe 1", [&] {
        shownDuringTheJob = b.window.jobCancelButton->isVisible();
        b.window.jobCancelButton->click();
    });
    b.backUp();
    QVERIFY(b.settle());

    QVERIFY(shownDuringTheJob);
    QCOMPARE(b.status.text(), QStringLiteral("Backup cancelled"));
    QVERIFY(b.prompts.messages.isEmpty()); // no hint box after a cancel
    QVERIFY(!b.window.jobCancelButton->isVisible());
    QVERIFY(b.window.backupRestore->CmdBackUp->isEnabled());
}

void TestCancelButton::escapeStopsARestore()
{
    CancelWindow b;
    b.backUp();
    QVERIFY(b.settle());
    QApplication::setActiveWindow(&b.window); // where the key goes
    b.pressWhen("Parameter 110", [&] { QTest::keyClick(&b.window, Qt::Key_Escape); });
    b.window.backupRestore->CmdRestore->click();
    QVERIFY(b.settle());

    // Stopped in the snapshot: nothing was written.
    QCOMPARE(b.status.text(), QStringLiteral("Restore cancelled - nothing was written"));
    QVERIFY(b.unit.writesHeard().isEmpty());
    QVERIFY(b.prompts.messages.isEmpty());
}

void TestCancelButton::onlyForTheJobsItStops()
{
    CancelWindow b;
    b.writeFile("in.ZC5",
                "Zelto-Control V 5.10 \r\nRecipe No.\tFirst Mix Time\t\r\n@\r\n1\t30\r\n");
    b.prompts.openAnswers = {b.filePath("in.ZC5")};
    b.prompts.saveAnswers = {b.filePath("report.txt")};
    bool shown = true;
    b.prompts.onAsk = [&] { shown = b.window.jobCancelButton->isVisible(); };
    b.window.formatFiles->recipeReportButton->click();
    QVERIFY(b.settle());
    QVERIFY(!shown);
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
}

void TestCancelButton::cancelAnswersTheOpenQuestion()
{
    CancelWindow b;
    b.prompts.holdOpen = true; // the download's save dialog stays up
    b.prompts.onAsk = [&] {
        QTimer::singleShot(0, &b.window, [&] { b.window.jobCancelButton->click(); });
    };
    b.window.mixLog->CmdMixLog->click();
    QVERIFY(b.settle());

    QCOMPARE(b.prompts.dismissed, 1);
    QVERIFY(!b.prompts.isOpen());
    QCOMPARE(b.status.text(), QStringLiteral("Invalid filename - download aborted"));
    QVERIFY(b.unit.unit().linesHeard().isEmpty());
}

void TestCancelButton::closingAnswersTheOpenQuestion()
{
    CancelWindow b;
    b.prompts.holdOpen = true;
    b.prompts.onAsk = [&] { QTimer::singleShot(0, &b.window, [&] { b.window.close(); }); };
    b.window.mixLog->CmdMixLog->click();
    QVERIFY(waitUntil([&] { return b.session.isShutDown(); }, 30000));

    QVERIFY(!b.prompts.isOpen());
    QVERIFY(b.unit.unit().linesHeard().isEmpty());
    QVERIFY(QDir(b.folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());
}

void TestCancelButton::nextJobHearsNothingOfAStoppedDownload()
{
    CancelWindow b;
    b.unit.unit().mixLog() = zsim::makeMixLog(300); // streams for most of the window
    const QString log = b.filePath("Mix.txt");
    b.prompts.saveAnswers = {log};
    b.clock.setPumpHook([&, pressed = false]() mutable {
        if (!pressed && QFileInfo(log).size() > 2000) {
            pressed = true;
            b.inWindow([&] { b.window.jobCancelButton->click(); });
        }
    });
    b.window.mixLog->CmdMixLog->click();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Mix log download cancelled - file closed"));

    // The unit streams on; the backup reads its own replies only.
    b.clock.setPumpHook({});
    b.backUp();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    const QByteArray recipes = readFile(backupFilePath(b.folder.path(), RecipeFileName));
    // Its head is the unit's identification, not a piece of the log.
    QVERIFY2(recipes.startsWith("Zelto-Control V"), recipes.left(80));
    QVERIFY(
        readFile(backupFilePath(b.folder.path(), SystemFileName)).startsWith("Zelto-Control V"));
    QCOMPARE(recipes.count("\r\n"), 3 + 3);
}

QTEST_MAIN(TestCancelButton)
#include "tst_cancelbutton.moc"
