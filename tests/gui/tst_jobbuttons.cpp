// The job buttons of pages 1 to 3 run their jobs on the window's job context.

#include "../upgrade/ImageFiles.h"
#include "FlashPeer.h"
#include "SimPeer.h"
#include "WindowBench.h"

#include "gui/PageControl.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

// Clicks the job buttons of the mix log, report and upgrade pages and follows each job to its end.
// File dialogs are answered from lists on the bench, which must be filled before the click;
// settle() then lets the job run out, after which the status text, the results and the state of
// the tabs are checked. The upgrade test also has to press Cancel in mid-run, so it hooks into the
// virtual clock and acts from there.
class TestJobButtons : public QObject
{
    Q_OBJECT
private slots:
    void mixLogDownload();
    void reports_data();
    void reports();
    void upgradeWithCancel_data();
    void upgradeWithCancel();
};

void TestJobButtons::mixLogDownload()
{
    WindowBench b;
    SimPeer unit;
    b.port.setPeer(&unit);
    QVERIFY(b.startUp());
    const QString log = b.filePath("log.txt");
    b.prompts.saveAnswers = {log};

    b.window.mixLog->CmdMixLog->click();
    QVERIFY(b.settle());
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
    QCOMPARE(b.window.mixLog->LblMixLogFile->text(), QDir::toNativeSeparators(log));
    QVERIFY(QFileInfo(log).size() > 0);
    QVERIFY(b.window.MainTab->isEnabled());
}

void TestJobButtons::reports_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QByteArray>("reportStart");

    // Names come before the "@" line and values after it. The report pairs them up, so the 1 under
    // "Recipe No." becomes "Recipe No.", a tab and 1.
    QTest::newRow("recipe") << false << QByteArray("Recipe No.\tFirst Mix Time\t\r\n@\r\n1\t30\r\n")
                            << QByteArray("\r\nRecipe No.\t1\r\n");
    // The report gives the stored number as words: water mode 2 reads "Timed".
    QTest::newRow("system") << true << QByteArray("Water mode\t\r\n@\r\n2\t\r\n")
                            << QByteArray("Water mode\tTimed\r\n");
}

void TestJobButtons::reports()
{
    QFETCH(bool, system);
    QFETCH(QByteArray, backup);
    QFETCH(QByteArray, reportStart);

    // No peer is set on the port, since a report is made from the backup file alone.
    WindowBench b;
    QVERIFY(b.startUp());
    b.writeFile("backup.ZC5", backup);
    b.prompts.openAnswers = {b.filePath("backup.ZC5")};
    b.prompts.saveAnswers = {b.filePath("report.txt")};
    (system ? b.window.formatFiles->systemReportButton : b.window.formatFiles->recipeReportButton)
        ->click();
    QVERIFY(b.settle());

    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QFile report(b.filePath("report.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY2(report.readAll().startsWith(reportStart), qPrintable(b.filePath("report.txt")));
    QVERIFY(b.window.MainTab->isEnabled());
}

void TestJobButtons::upgradeWithCancel_data()
{
    QTest::addColumn<QString>("pressedAt"); // the status text at which Cancel is pressed
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("records"); // that the loader stored

    // Looked for between records only: pressed during the erase, it stops the run after the
    // first record.
    QTest::newRow("during the erase") << "Erasing FLASH ..."
                                      << "Upgrade Cancelled" << 1;
    QTest::newRow("between records") << "Programming"
                                     << "Upgrade Cancelled" << 2;
    // Once the update is on its way there is nothing left to stop: the upgrade completes.
    QTest::newRow("after the update") << "Updating FLASH ..."
                                      << "Completed successfully" << 8;
}

void TestJobButtons::upgradeWithCancel()
{
    QFETCH(QString, pressedAt);
    QFETCH(QString, status);
    QFETCH(int, records);

    WindowBench b;
    FlashPeer unit(b.clock);
    b.port.setPeer(&unit);
    QVERIFY(b.startUp());
    ImageFiles images;
    b.prompts.openAnswers = {
        images.write("image.bin", workingImage(128 * 8, "Zelto-Control V 6.00"))};

    FirmwareUpgradePage& page = *b.window.firmwareUpgrade;
    int seen = 0;
    bool pressed = false;
    bool sawPageDuringRun = false;
    // Runs each time the clock pumps during the job. It refers to local variables of this test, so
    // the job must be over before they go out of scope; settle() below sees to that.
    b.clock.setPumpHook([&] {
        // Between records: at the second one.
        const int at = pressedAt == "Programming" ? 2 : 1;
        // The order of the tests matters: seen grows only while the status text matches and
        // nothing was pressed. For "Programming" the first match makes it 1 and the second makes
        // it 2, which presses Cancel.
        if (!pressed && b.status.text().startsWith(pressedAt) && ++seen == at) {
            // Set before the click, so that a pump from within the click cannot press a second
            // time.
            pressed = true;
            b.inWindow([&] {
                // isVisibleTo() asks about the button relative to its page, so the answer does not
                // depend on the page itself being on screen.
                sawPageDuringRun = page.CmdCancel->isVisibleTo(page.page) &&
                                   !page.CmdUpgrade->isVisibleTo(page.page) &&
                                   page.LblSoftware->text() == "Zelto-Control V 6.00" &&
                                   !b.window.MainTab->isTabEnabled(0) &&
                                   !b.window.MainTab->isTabEnabled(2);
                page.CmdCancel->click();
            });
        }
    });
    page.CmdUpgrade->click();
    QVERIFY(b.settle());

    QVERIFY(pressed);
    // The look of the page during the run is only required of the row that cancels between
    // records.
    QVERIFY(sawPageDuringRun || pressedAt != "Programming");
    QCOMPARE(b.status.text(), status);
    QCOMPARE(unit.loader().recordsStored(), records);
    QVERIFY(page.CmdUpgrade->isVisibleTo(page.page));
    QVERIFY(!page.CmdCancel->isVisibleTo(page.page));
    QVERIFY(page.LblFile->text().isEmpty() && page.LblSoftware->text().isEmpty());
    QVERIFY(b.window.MainTab->isTabEnabled(0) && b.window.MainTab->isTabEnabled(2));
    // Cancelled or completed, the port must end at 9600 baud, no parity, 8 data bits and 1 stop
    // bit.
    QCOMPARE(b.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));
}

QTEST_MAIN(TestJobButtons)
#include "tst_jobbuttons.moc"
