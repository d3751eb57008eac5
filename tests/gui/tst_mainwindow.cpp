// The main window: start-up, the form's controls, the status line and its dots, the port
// menu, and closing the window in the middle of a job.

#include "WindowBench.h"

#include "app/IniFile.h"
#include "gui/PageControl.h"
#include "link/EventLoopClock.h"
#include "mixlog/MixLogJob.h"
#include "upgrade/UpgradeJob.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// One tick of the one-second timer, as its timeout delivers it.
void tick(FrmMain& window)
{
    // The signal is invoked by name because QTimer's timeout is private to the timer and can't be
    // emitted from outside. The call comes from the window's own thread, so the connected handlers
    // have run when it returns. It works whether or not the timer is running, and no second has to
    // pass.
    QVERIFY(QMetaObject::invokeMethod(window.Timer1, "timeout"));
}

// A click on the tab of a page, as the user changes pages.
void clickTab(FrmMain& window, int page)
{
    // A real click at the middle of the tab, rather than setCurrentIndex, so that a disabled tab
    // refuses it as it would for the user; the comparison below then fails. That failure leaves
    // this helper, not the calling test. Clicking the tab already in front is fine and changes
    // nothing.
    QTabBar* tabs = window.MainTab->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QCOMPARE(window.MainTab->currentIndex(), page);
}

// The text a user reads on a widget, found by its class. QAbstractButton covers push buttons and
// radio buttons alike. Widgets with no caption of their own, such as lists and the page control,
// give a null string, which matches the rows of controls_data that pass none.
QString captionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        return frame->title();
    }
    return QString();
}

// The form's twips at 15 to the pixel.
QRect pixels(const QRect& twips)
{
    // Integer division cuts off the fraction: 4215 twips give exactly 281 pixels, but 252 twips
    // are 16.8 pixels and give 16, where rounding would give 17. That is why near() allows for a
    // pixel of difference.
    return {twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15};
}

// Position and size may each be off by one pixel, which absorbs the fractions that pixels() cuts
// off. Two pixels in a single value are enough to fail.
bool near(const QRect& a, const QRect& b)
{
    return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1 &&
           qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot named with _data supplies
// the rows for the slot of the same name without it. Every test builds its own WindowBench, so
// window, session, port and settings start afresh and the tests don't depend on one another's
// order.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startUp();
    void portDevicesComeFromTheSettingsBesideTheProgram();
    void startUpWithoutAnyPort();
    void controls_data();
    void controls();
    void pagesAndHiddenControls();
    void pageChangeClearsTheStatusLine_data();
    void pageChangeClearsTheStatusLine();
    void dotsOnlyOnTheFirstPage();
    void statusLineShowsEveryChange();
    void jobEventsShowInTheWindow();
    void progressBarWhileAJobRuns();
    void portMenuMirrorsTheSelection();
    void choosingAPortFromTheMenu();
    void closingTheWindowEndsAWaitingJob();
    void portsProbedAtOnceWhileTheWindowGoesOn();
    void closingWhileThePortsAreProbedEndsAtOnce();
};

namespace {

// Every port's open waits, as on device servers that take the connection and never answer.
void holdEveryPort(WindowBench& bench)
{
    // The names are asked from the session, so they are the ones the probing will open, and all of
    // ports 1 to PortCount are covered. Call this before Form_Load: once the probing has begun, an
    // open could get through before it is held.
    QStringList devices;
    for (int n = 1; n <= ComPortSelection::PortCount; ++n) {
        devices.append(bench.session.deviceFor(n));
    }
    bench.port.holdOpens(devices);
}

} // namespace

void TestMainWindow::startUp()
{
    WindowBench bench;
    // Before start-up the title is the bare program name; the part in brackets is added by the
    // start-up and is checked just below.
    QCOMPARE(bench.window.windowTitle(), QStringLiteral("Zelto-Control V Utility"));
    QVERIFY(bench.startUp());

    QCOMPARE(bench.window.windowTitle(), QStringLiteral("Zelto-Control V Utility (KQ0917 V7.6)"));
    QVERIFY(bench.window.isVisible());
    // 8030 x 7250 twips, and a strip of 300 twips below the pages for the progress bar.
    QCOMPARE(bench.window.frameGeometry().size(), QSize(535, 503));
    // The expected frame is 8030 / 15 = 535 pixels wide and (7250 + 300) / 15 = 503 high. It is
    // centred on the whole screen, not on the area left free by a task bar. On a 1920 x 1080
    // screen the corner is at (1385 / 2, 577 / 2), which whole numbers make (692, 288).
    const QRect screen = bench.window.screen()->geometry();
    QCOMPARE(bench.window.frameGeometry().topLeft(),
             QPoint((screen.width() - 535) / 2, (screen.height() - 503) / 2));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the
    // controls sit at fixed positions and are checked there by controls().
    QCOMPARE(bench.window.minimumSize(), bench.window.maximumSize());
    QVERIFY(!(bench.window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(bench.window.windowFlags() & Qt::WindowMinimizeButtonHint));

    QCOMPARE(bench.run.ConfigPath, QDir::toNativeSeparators(bench.filePath("config.ini")));
    // No settings file yet: port 1 is chosen, saved and opened.
    QCOMPARE(ReadIniValue("Settings", "Port", bench.run.ConfigPath), QStringLiteral("1"));
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyS0"));
    QCOMPARE(bench.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));
    QVERIFY(bench.prompts.messages.isEmpty());
    // The timer is set up with its interval but stands still until a job asks for progress dots,
    // see dotsOnlyOnTheFirstPage.
    QVERIFY(!bench.window.Timer1->isActive());
    QCOMPARE(bench.window.Timer1->interval(), 1000);
    QCOMPARE(bench.window.LblStatus->text(), QString());
}

void TestMainWindow::portDevicesComeFromTheSettingsBesideTheProgram()
{
    WindowBench bench;
    // The file has to exist before startUp, which chooses and opens the port. Without the [Ports]
    // entry, COM2 would follow the default numbering, in which port 1 is /dev/ttyS0 and port 5 is
    // /dev/ttyS4.
    bench.writeFile("config.ini", "[Settings]\r\nPort=2\r\n[Ports]\r\nCOM2=/dev/ttyUSB7\r\n");
    QVERIFY(bench.startUp());
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyUSB7"));
}

void TestMainWindow::startUpWithoutAnyPort()
{
    WindowBench bench;
    // An empty list leaves no port that can be opened. Start-up must still succeed: the user gets
    // one message, the menu has nothing to choose, and the title is completed as usual.
    bench.onlyPorts({});
    QVERIFY(bench.startUp());

    QCOMPARE(bench.prompts.messages, QStringList{"No com ports - please check comms"});
    QVERIFY(!bench.port.isOpen());
    for (QAction* entry : bench.window.MnuCom) {
        QVERIFY(!entry->isEnabled());
        QVERIFY(!entry->isChecked());
    }
    QCOMPARE(bench.window.windowTitle(), QStringLiteral("Zelto-Control V Utility (KQ0917 V7.6)"));
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");           // -1: on the window
    QTest::addColumn<QString>("relativeTo"); // MainTab, a frame, or the window's client area
    QTest::addColumn<QRect>("at");           // twips
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    const QString none;
    // The name serves twice, as the row's tag and as the object name that controls() searches for.
    // The typed parameters also matter: Qt Test wants the exact type of the column, so a literal 9
    // has to become a qreal and a string literal a QString before they are streamed.
    auto row = [](const char* name, int page, const char* relativeTo, QRect at, QString caption,
                  qreal points, bool bold, bool italic) {
        QTest::newRow(name) << QString::fromLatin1(name) << page << QString::fromLatin1(relativeTo)
                            << at << caption << points << bold << italic;
    };
    row("LblComments", -1, "", {0, 0, 975, 495}, "Comments:", 8.25, false, false);
    row("LblStatus", -1, "", {960, 0, 6975, 495}, none, 9, true, false);
    row("MainTab", -1, "", {0, 480, 7935, 6135}, none, 8.25, false, false);

    row("Label2", 0, "MainTab", {480, 720, 6975, 345},
        "Note: Set the ZC05 to the Start page before beginning a backup or restore.", 9.75, false,
        true);
    row("Frame6", 0, "MainTab", {120, 1200, 7695, 855},
        "1 - Select which type of backup or restore to use", 8.25, false, false);
    // The reference is just the origin of the coordinates and need not be the nearest frame. This
    // button lies inside the area of Frame6 but is measured from MainTab.
    row("OptionFull", 0, "MainTab", {480, 1560, 4215, 252}, "Full (System and recipe parameters)",
        9.75, true, false);
    row("OptionRecipe", 0, "MainTab", {4800, 1560, 1692, 252}, "Recipes Only", 9.75, true, false);
    row("Frame7", 0, "MainTab", {120, 2160, 7695, 2775},
        "2 - For restoring data, select where the files are saved -- for backup select where to "
        "save",
        8.25, false, false);
    // Measured from Frame7, this frame starts at (120 + 4440, 2160 + 360) = (4560, 2520) from
    // MainTab. TextNewDir, given from MainTab at (4680, 2880), therefore lies 120 twips in and 360
    // down inside it.
    row("Frame8", 0, "Frame7", {4440, 360, 3135, 1215}, "If required, create a new folder", 8.25,
        false, false);
    row("Drive1", 0, "MainTab", {240, 2640, 4215, 315}, none, 8.25, false, false);
    row("DirBackup", 0, "MainTab", {240, 3120, 4215, 1215}, none, 8.25, false, false);
    row("TextNewDir", 0, "MainTab", {4680, 2880, 2895, 288}, none, 7.5, false, false);
    row("CmdNewDir", 0, "MainTab", {5160, 3240, 2055, 285}, "Create New Folder", 9.75, false,
        false);
    row("Frame9", 0, "MainTab", {120, 5040, 7695, 855}, "3 - Select Backup or Restore", 8.25, false,
        false);
    row("CmdBackUp", 0, "MainTab", {2160, 5280, 1695, 495}, "Back-Up", 11.25, true, false);
    row("CmdRestore", 0, "MainTab", {3960, 5280, 1695, 495}, "Restore", 11.25, true, false);

    row("Frame2", 1, "MainTab", {1320, 2040, 5172, 972}, "Firmware Upgrade File", 9, true, true);
    row("LblFile", 1, "Frame2", {120, 240, 4932, 612}, none, 7.5, true, false);
    row("Frame3", 1, "MainTab", {1320, 3240, 5172, 852}, "Installing Firmware Version:", 9, true,
        true);
    row("LblSoftware", 1, "Frame3", {840, 360, 3855, 255}, none, 10.5, true, false);
    // CmdUpgrade and CmdCancel share one place on purpose of the layout: they are shown in turn,
    // Upgrade at rest and Cancel while the flash part runs. Moving one means moving the other.
    row("CmdUpgrade", 1, "MainTab", {2880, 1320, 1932, 372}, "Upgrade", 9.75, false, false);
    row("CmdCancel", 1, "MainTab", {2880, 1320, 1932, 372}, "Cancel", 9.75, false, false);

    row("Frame5", 2, "MainTab", {360, 2040, 7215, 1935}, "Download Mix Log", 9, true, true);
    row("Label8", 2, "Frame5", {240, 240, 732, 252}, "Log File:", 7.5, true, true);
    row("LblMixLogFile", 2, "Frame5", {360, 480, 6615, 735}, none, 7.5, false, false);
    row("CmdMixLog", 2, "Frame5", {2760, 1200, 1692, 492}, "Download", 9.75, false, false);

    row("Frame1", 3, "MainTab", {1320, 1680, 5295, 1452}, "Format Recipe", 9, true, true);
    // This button and systemReportButton have the same caption, size and offset in their frames,
    // so the object name and the frame are what tell them apart.
    row("recipeReportButton", 3, "Frame1", {1680, 480, 2172, 612}, "Re-Format", 9.75, false, false);
    row("Frame4", 3, "MainTab", {1320, 3600, 5295, 1452}, "Format System File", 9, true, true);
    row("systemReportButton", 3, "Frame4", {1680, 480, 2172, 612}, "Re-Format", 9.75, false, false);
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, relativeTo);
    QFETCH(QRect, at);
    QFETCH(QString, caption);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    WindowBench bench;
    QVERIFY(bench.startUp());
    // All matches are fetched, not just the first, so that a missing control and a name given
    // twice both fail here. Object names must stay unique in the window for this test.
    const auto found = bench.window.findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* widget = found.first();

    if (page >= 0) {
        QVERIFY(bench.window.MainTab->widget(page)->isAncestorOf(widget));
    }
    // An empty reference stands for the central widget, so the menu bar's height doesn't enter the
    // coordinates. mapTo below needs the reference to be an ancestor of the widget; a frame named
    // in a row must therefore really contain its control.
    QWidget* reference = relativeTo.isEmpty() ? bench.window.centralWidget()
                                              : bench.window.findChild<QWidget*>(relativeTo);
    QVERIFY(reference);
    const QRect actual(widget->mapTo(reference, QPoint(0, 0)), widget->size());
    // The message gives the measured place in pixels, while the rows are in twips: multiply by 15
    // to compare them.
    QVERIFY2(near(actual, pixels(at)), qPrintable(QStringLiteral("at %1,%2 %3x%4")
                                                      .arg(actual.x())
                                                      .arg(actual.y())
                                                      .arg(actual.width())
                                                      .arg(actual.height())));

    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
    QCOMPARE(widget->font().pointSizeF(), points);
    QCOMPARE(widget->font().bold(), bold);
    QCOMPARE(widget->font().italic(), italic);
}

void TestMainWindow::pagesAndHiddenControls()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    PageControl* tabs = bench.window.MainTab;

    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Backup / Restore"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Firmware Upgrade"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Mix Log"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Format  Files"));
    QCOMPARE(tabs->tabBar()->font().pointSizeF(), 7.5);
    QCOMPARE(tabs->tabBar()->height(), 30); // 450 twips
    QCOMPARE(tabs->currentIndex(), 0);

    QVERIFY(bench.window.backupRestore->OptionFull->isChecked());
    QVERIFY(!bench.window.backupRestore->OptionRecipe->isChecked());
    // isHidden asks whether the button itself was hidden. isVisible would be false for both
    // buttons here, because their page isn't the one in front.
    QVERIFY(bench.window.firmwareUpgrade->CmdCancel->isHidden());
    QVERIFY(!bench.window.firmwareUpgrade->CmdUpgrade->isHidden());

    const QList<QAction*> menus = bench.window.menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QStringLiteral("Com Port"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Tools"));
    QCOMPARE(menus[2], bench.window.MnuHelp);
    QCOMPARE(bench.window.MnuHelp->text(), QStringLiteral("Help"));
    const QList<QAction*> comPort = menus[0]->menu()->actions();
    // MnuCom counts from 0 and the ports from 1, so entry i belongs to port i + 1. The ten entries
    // come first in the menu, which puts the separator at index 10 and the remaining entries after
    // it.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(bench.window.MnuCom[i]->text(), QStringLiteral("Com %1").arg(i + 1));
        QCOMPARE(comPort.at(i), bench.window.MnuCom[i]);
    }
    QVERIFY(comPort.at(10)->isSeparator());
    QCOMPARE(comPort.at(11), bench.window.MnuAssignPorts);
    QCOMPARE(comPort.at(12), bench.window.MnuTraceLine);
    QVERIFY(comPort.at(13)->isSeparator());
    QCOMPARE(comPort.at(14), bench.window.MnuFastTransfer);
    QCOMPARE(bench.window.MnuFastTransfer->text(), QStringLiteral("Fast transfer"));
    const QList<QAction*> tools = menus[1]->menu()->actions();
    // The size is fixed here, so a new Tools entry needs this number and the indexes below
    // changed. The Com Port menu is checked by position only, up to index 14.
    QCOMPARE(tools.size(), 7);
    QCOMPARE(tools.at(0), bench.window.compareJobs->compareAction);
    QCOMPARE(bench.window.compareJobs->compareAction->text(),
             QStringLiteral("Compare with Backup..."));
    QCOMPARE(tools.at(1), bench.window.historyJobs->historyAction);
    QCOMPARE(tools.at(1)->text(), QStringLiteral("Backup History..."));
    QCOMPARE(tools.at(2), bench.window.backupEditors->editAction);
    QCOMPARE(tools.at(2)->text(), QStringLiteral("Edit Backup..."));
    QCOMPARE(tools.at(3), bench.window.mixLogViewer->viewerAction);
    QCOMPARE(tools.at(3)->text(), QStringLiteral("Mix Log Viewer..."));
    QCOMPARE(tools.at(4), bench.window.MnuSiteBackup);
    QCOMPARE(tools.at(4)->text(), QStringLiteral("Site Backup..."));
    QVERIFY(tools.at(5)->isSeparator());
    QCOMPARE(tools.at(6), bench.window.MnuSnapshotBeforeRestore);
    QCOMPARE(tools.at(6)->text(), QStringLiteral("Back up the unit before a restore"));
    // The snapshot before a restore is on by default; the user has to switch it off.
    QVERIFY(tools.at(6)->isCheckable() && tools.at(6)->isChecked());
}

void TestMainWindow::pageChangeClearsTheStatusLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");

    QTest::newRow("empty, 0 to 1") << QString() << 0 << 1;
    QTest::newRow("Finished, 0 to 3") << "Finished" << 0 << 3;
    QTest::newRow("dots, 0 to 2") << "Recipe 7...." << 0 << 2;
    QTest::newRow("error, 1 to 0") << "ERROR: Flash unknown" << 1 << 0;
    // A line break inside the text must not keep part of it on the label after the page change.
    QTest::newRow("two lines, 2 to 1")
        << "Updating FLASH ...\r\nThis may take several minutes...please wait..." << 2 << 1;
}

void TestMainWindow::pageChangeClearsTheStatusLine()
{
    QFETCH(QString, text);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);

    WindowBench bench;
    QVERIFY(bench.startUp());
    // The text is set after this click, since going to the starting page clears the line as well.
    // For rows that start on page 0 the click changes nothing.
    clickTab(bench.window, fromPage);
    bench.status.set(text);

    clickTab(bench.window, toPage);
    QCOMPARE(bench.status.text(), QString());
    QCOMPARE(bench.window.LblStatus->text(), QString());
}

void TestMainWindow::dotsOnlyOnTheFirstPage()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    // The test plays the running job by emitting the session's signal itself. The timer is checked
    // with no event loop in between, so the window has to act on the event before the emit
    // returns.
    emit bench.session.jobEvent(JobEvent(ProgressDots{true}));
    QVERIFY(bench.window.Timer1->isActive());

    bench.status.set("Recipe 1");
    tick(bench.window);
    tick(bench.window);
    QCOMPARE(bench.status.text(), QStringLiteral("Recipe 1.."));

    // The timer goes on running on the other pages, but its ticks leave the line alone. The text
    // is set anew in each round because clickTab has just cleared it.
    for (int page : {1, 2, 3}) {
        clickTab(bench.window, page);
        bench.status.set("Recipe 2");
        tick(bench.window);
        QCOMPARE(bench.status.text(), QStringLiteral("Recipe 2"));
    }

    // Back on the first page: the change clears the line, later ticks add dots again.
    clickTab(bench.window, 0);
    QCOMPARE(bench.status.text(), QString());
    tick(bench.window);
    QCOMPARE(bench.status.text(), QStringLiteral("."));
    bench.status.set("Recipe 3");
    tick(bench.window);
    QCOMPARE(bench.window.LblStatus->text(), QStringLiteral("Recipe 3."));

    emit bench.session.jobEvent(JobEvent(ProgressDots{false}));
    QVERIFY(!bench.window.Timer1->isActive());
}

void TestMainWindow::statusLineShowsEveryChange()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    // Each change is compared straight after the call, with no events processed in between: the
    // label must follow the status at once, not at the next repaint or tick.
    bench.status.set("Parameter 101");
    QCOMPARE(bench.window.LblStatus->text(), QStringLiteral("Parameter 101"));
    bench.status.appendDot();
    QCOMPARE(bench.window.LblStatus->text(), QStringLiteral("Parameter 101."));
    // Jobs break lines with CR LF; the label shows two lines, the status keeps the text.
    const QString twoLines = "Updating FLASH ...\r\nThis may take several minutes...please wait...";
    bench.status.set(twoLines);
    QCOMPARE(bench.status.text(), twoLines);
    QCOMPARE(bench.window.LblStatus->text(),
             QStringLiteral("Updating FLASH ...\nThis may take several minutes...please wait..."));
    bench.status.clear();
    QCOMPARE(bench.window.LblStatus->text(), QString());
}

void TestMainWindow::jobEventsShowInTheWindow()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    LineSession& jobs = bench.session; // as the running job reports them
    FirmwareUpgradePage& upgrade = *bench.window.firmwareUpgrade;

    // The flash part keeps the user off the pages whose jobs use the port.
    clickTab(bench.window, 1);
    // Pages 0 and 2 are locked while page 1, where the user is, and page 3 stay open. The Firmware
    // Upgrade page is brought to the front first, so the check that it is still current shows that
    // locking the others moves nobody.
    emit jobs.jobEvent(JobEvent(FlashStarted{"/data/image.bin", "Zelto-Control V 6.00"}));
    QVERIFY(!bench.window.MainTab->isTabEnabled(0));
    QVERIFY(bench.window.MainTab->isTabEnabled(1));
    QVERIFY(!bench.window.MainTab->isTabEnabled(2));
    QVERIFY(bench.window.MainTab->isTabEnabled(3));
    QCOMPARE(bench.window.MainTab->currentIndex(), 1);
    QCOMPARE(upgrade.LblFile->text(), QStringLiteral("/data/image.bin"));
    QCOMPARE(upgrade.LblSoftware->text(), QStringLiteral("Zelto-Control V 6.00"));
    // isVisibleTo asks whether the button would show if its page did, so the answer doesn't depend
    // on the state of the page or the window around it.
    QVERIFY(!upgrade.CmdUpgrade->isVisibleTo(upgrade.page));
    QVERIFY(upgrade.CmdCancel->isVisibleTo(upgrade.page));
    emit jobs.jobEvent(JobEvent(FlashCancelWithdrawn{}));
    QVERIFY(!upgrade.CmdCancel->isVisibleTo(upgrade.page));
    // The end of the flash part undoes what FlashStarted did: the locked pages open again, both
    // labels are emptied and the Upgrade button returns.
    emit jobs.jobEvent(JobEvent(FlashEnded{}));
    QVERIFY(bench.window.MainTab->isTabEnabled(0) && bench.window.MainTab->isTabEnabled(2));
    QVERIFY(upgrade.LblFile->text().isEmpty() && upgrade.LblSoftware->text().isEmpty());
    QVERIFY(upgrade.CmdUpgrade->isVisibleTo(upgrade.page));

    // The Firmware Upgrade page is still in front here, so the label on the Mix Log page has to be
    // filled even while that page is out of sight.
    emit jobs.jobEvent(JobEvent(MixLogFileChosen{"/data/Mix.txt"}));
    QCOMPARE(bench.window.mixLog->LblMixLogFile->text(), QStringLiteral("/data/Mix.txt"));

    emit jobs.jobEvent(JobEvent(ProgressDots{true}));
    QVERIFY(bench.window.Timer1->isActive());
    emit jobs.jobEvent(JobEvent(ProgressDots{false}));
    QVERIFY(!bench.window.Timer1->isActive());
}

void TestMainWindow::progressBarWhileAJobRuns()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    QProgressBar* bar = bench.window.jobProgressBar;
    QVERIFY(bar->isHidden());
    // Below the pages, across the window's width.
    QVERIFY(bar->geometry().top() >= bench.window.MainTab->geometry().bottom());
    QString shown;
    bench.runJob(JobKind::Restore, [&](JobContext& job) {
        // This first report at 0 of 100 comes before the wait, so the 30 s lie between the two
        // reports and the estimate has both time and progress to work with.
        job.events.report(JobProgress{"Recipes", 0, 100});
        job.clock().waitMs(30000);
        job.events.report(JobProgress{"Recipes", 10, 100});
        // Widgets may be touched only in the window's thread, so the job has the bar read there. A
        // bar that isn't visible gives an empty string, which makes the comparison below fail.
        bench.inWindow([&] { shown = bar->isVisible() ? bar->text() : QString(); });
        return JobOutcome::success("Finished");
    });
    // 10 steps in 30 s: 90 more take about 4:30.
    QCOMPARE(shown, QStringLiteral("Recipes  10%  0:30 elapsed, about 4:30 left"));
    // The bar goes away with the job and isn't left standing at its last value.
    QVERIFY(bar->isHidden());
}

void TestMainWindow::portMenuMirrorsTheSelection()
{
    WindowBench bench;
    bench.onlyPorts({2, 3, 4, 7});
    bench.writeFile("config.ini", "[Settings]\r\nPort=3\r\n");
    // Until the ports have been looked at, no entry can be chosen, though the entries can already
    // carry a check mark.
    for (QAction* entry : bench.window.MnuCom) {
        QVERIFY(!entry->isEnabled());
        QVERIFY(entry->isCheckable());
    }

    QVERIFY(bench.startUp());
    // The saved port 3 is neither the first nor the last of those present, so a start-up that
    // simply took the first one would check entry 2 and fail.
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(bench.window.MnuCom[n - 1]->isEnabled(), n == 2 || n == 3 || n == 4 || n == 7);
        QCOMPARE(bench.window.MnuCom[n - 1]->isChecked(), n == 3);
    }
}

void TestMainWindow::choosingAPortFromTheMenu()
{
    WindowBench bench;
    bench.onlyPorts({1, 2, 5});
    QVERIFY(bench.startUp());
    QVERIFY(bench.window.MnuCom[0]->isChecked());

    bench.window.MnuCom[4]->trigger(); // "Com 5"
    // Choosing an entry only begins the change of port; saving, opening and the check marks are
    // compared after the ports have settled.
    QVERIFY(portsSettled(bench.ports));
    QVERIFY(bench.ports.entryChecked(5));
    QCOMPARE(ReadIniValue("Settings", "Port", bench.run.ConfigPath), QStringLiteral("5"));
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyS4"));
    QVERIFY(bench.port.isOpen());
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(bench.window.MnuCom[n - 1]->isChecked(), n == 5);
    }

    // The checked entry again: it keeps its check mark, and the port is opened anew.
    const qsizetype opens = bench.port.opens().size();
    // Qt flips the mark of a checkable action when it is triggered, unless an exclusive group
    // holds it. Choosing the current port again must therefore end with the mark set, or the menu
    // would show no port at all.
    bench.window.MnuCom[4]->trigger();
    QVERIFY(portsSettled(bench.ports));
    QVERIFY(bench.window.MnuCom[4]->isChecked());
    QCOMPARE(bench.port.opens().size(), opens + 1);

    // A disabled entry cannot be chosen.
    bench.window.MnuCom[2]->trigger();
    QVERIFY(bench.ports.entryChecked(5));
    QVERIFY(!bench.window.MnuCom[2]->isChecked());
    QCOMPARE(ReadIniValue("Settings", "Port", bench.run.ConfigPath), QStringLiteral("5"));
    QVERIFY(bench.prompts.messages.isEmpty());
}

void TestMainWindow::closingTheWindowEndsAWaitingJob()
{
    // The real clock: the close arrives as an event while the job sleeps in the event loop.
    EventLoopClock clock;
    // The clock is declared before the bench, so it is destroyed after it and outlives the session
    // and jobs that use it.
    WindowBench bench(&clock);
    bench.writeFile("help.txt", "Help");
    QVERIFY(bench.startUp());
    bench.window.MnuHelp->trigger();
    // A QPointer, because closing the main window may delete the help window; it then turns null
    // instead of dangling, and the check at the end accepts either outcome.
    const QPointer<FrmHelp> help = bench.window.helpWindow();
    QVERIFY(help && help->isVisible());

    // The window closes on its own; only the close may end the event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Sets its flag when the job's function is left by any route, an exception included. That
    // shows the job's stack was properly unwound and its thread not just abandoned.
    struct Unwound
    {
        bool& flag;
        ~Unwound() { flag = true; }
    };
    bool unwound = false;
    bool jobFinished = false;
    bool handlerReturned = false;
    // Stays at -1 unless the interruption is caught, so the later check for >= 0 also proves that
    // the wait ended by an exception.
    qint64 waitedMs = -1;
    QThread* jobThread = nullptr;
    // The delay of 0 puts the start of the job inside exec() below, as a click on a button would,
    // so the close event can be handled while the job waits.
    QTimer::singleShot(0, &bench.window, [&] {
        bench.window.jobs().run(JobKind::Backup, [&](JobContext& job) {
            const Unwound guard{unwound};
            jobThread = QThread::currentThread();
            const qint64 start = job.clock().nowMs();
            // The job's thread only posts the request. The timer then starts in the window's
            // thread, and its 50 ms let the job reach its wait before the window closes.
            QMetaObject::invokeMethod(&bench.window, [&] {
                QTimer::singleShot(50, &bench.window, [&] { bench.window.close(); });
            });
            try {
                job.link.WaitMs(20000);
            } catch (const JobInterrupted&) {
                waitedMs = job.clock().nowMs() - start;
                // The exception must go on to the code that runs the job. Swallowed here, it would
                // let the function carry on, set jobFinished and report success.
                throw;
            }
            jobFinished = true;
            return JobOutcome::success("Finished");
        });
        handlerReturned = true;
    });
    // If the close fails to end the event loop, this timer leaves it after 5 s with code 99, so
    // the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(handlerReturned);
    QVERIFY(unwound);
    QVERIFY(!jobFinished);
    // The job asked for 20 s and the close comes after about 50 ms, so anything under 5 s means
    // that the wait was cut short rather than run out.
    QVERIFY(waitedMs >= 0 && waitedMs < 5000);
    QVERIFY(bench.window.isHidden());
    QVERIFY(!bench.port.isOpen());
    QVERIFY(!help || help->isHidden());
    QVERIFY(jobThread && jobThread != QThread::currentThread());
    // No job starts after it.
    QVERIFY(bench.session.isShutDown());
    // After the shutdown run() refuses the job and returns false, so a handler that fires late
    // can't start work on a closed window.
    QVERIFY(!bench.window.jobs().run(JobKind::Backup,
                                     [](JobContext&) { return JobOutcome::success("late"); }));
}

void TestMainWindow::portsProbedAtOnceWhileTheWindowGoesOn()
{
    WindowBench bench;
    bench.onlyPorts({2, 5, 7});
    bench.writeFile("config.ini", "[Settings]\r\nPort=5\r\n");
    holdEveryPort(bench);
    bench.window.Form_Load();
    // Ten opens held at the same moment prove that the ports are probed side by side. Probed one
    // after another, the first held open would block the rest and the count would stop at 1.
    QVERIFY(QTest::qWaitFor([&] { return bench.port.heldOpens() == 10; }));

    // The window's thread handles what comes meanwhile.
    bool handled = false;
    // A zero timer that fires while all ten opens are still held shows that none of them blocks
    // the window's thread.
    QTimer::singleShot(0, &bench.window, [&] { handled = true; });
    QVERIFY(QTest::qWaitFor([&] { return handled; }));
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(bench.window.MnuCom[n - 1]->text(),
                 QStringLiteral("Com %1  (checking...)").arg(n));
        QVERIFY(!bench.window.MnuCom[n - 1]->isEnabled());
    }
    // Jobs need the port, so their buttons stay disabled until the probing has settled on one;
    // they are checked again as enabled further down.
    QVERIFY(!bench.window.backupRestore->CmdBackUp->isEnabled());
    QVERIFY(!bench.window.mixLog->CmdMixLog->isEnabled());
    QVERIFY(!bench.port.isOpen());

    bench.port.letHeldOpensGo();
    QVERIFY(portsSettled(bench.ports));
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(bench.window.MnuCom[n - 1]->text(), QStringLiteral("Com %1").arg(n));
        // Ports that answered can be chosen, and the saved port 5 is checked, not port 2, which is
        // the lowest one present.
        QCOMPARE(bench.window.MnuCom[n - 1]->isEnabled(), n == 2 || n == 5 || n == 7);
        QCOMPARE(bench.window.MnuCom[n - 1]->isChecked(), n == 5);
    }
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyS4"));
    QCOMPARE(ReadIniValue("Settings", "Port", bench.run.ConfigPath), QStringLiteral("5"));
    QVERIFY(bench.window.backupRestore->CmdBackUp->isEnabled());
    QVERIFY(bench.window.mixLog->CmdMixLog->isEnabled());
    QVERIFY(bench.prompts.messages.isEmpty());
}

void TestMainWindow::closingWhileThePortsAreProbedEndsAtOnce()
{
    WindowBench bench;
    holdEveryPort(bench);
    bench.window.Form_Load();
    // Waits until all ten probes hang in their opens, so that the close below meets them in the
    // middle of the work and not before it.
    QVERIFY(QTest::qWaitFor([&] { return bench.port.heldOpens() == 10; }));

    bench.window.close(); // returns once every line has ended: nothing waits for a device
    QVERIFY(bench.session.isShutDown());
    // letHeldOpensGo is not called in this test, so the close itself has to release the held opens
    // and end the probing lines.
    QCOMPARE(bench.port.heldOpens(), 0);
    QCOMPARE(bench.session.probeLines(), 0);
    QVERIFY(bench.window.isHidden());
    QVERIFY(!bench.port.isOpen());
    // Probing that was broken off must not be taken for finding no port: the message about missing
    // com ports stays away.
    QVERIFY(bench.prompts.messages.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The .moc is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
