// The help window: help.txt beside the program, one window at most, placed by the main window.

#include "WindowBench.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// Checks what the main window's Help action does by triggering it on a bench and looking at the
// window or message that results. The tests put help.txt in place or leave it out, start the
// bench, trigger MnuHelp, then read helpWindow() and the recorded prompts. This helper searches
// the whole application instead of asking the main window, so a second window that helpWindow()
// does not return would still be counted. Closing goes through a helper that also completes the
// pending deletion, so that the next trigger starts afresh.
QList<FrmHelp*> openHelpWindows()
{
    QList<FrmHelp*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window that still awaits its deletion is hidden, so the visibility test leaves
        // it out.
        if (auto* help = qobject_cast<FrmHelp*>(widget); help && help->isVisible()) {
            found.append(help);
        }
    }
    return found;
}

// Closes the help window as the user does and lets it go.
void closeHelp(FrmMain& window)
{
    QVERIFY(window.helpWindow());
    window.helpWindow()->close();
    // A deferred deletion waits for the event loop, to which a running test does not return. The
    // null receiver delivers those of all objects now, so that helpWindow() can be null below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.helpWindow());
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void missingFile();
    void opensBelowTheMainWindowsTop_data();
    void opensBelowTheMainWindowsTop();
    void secondClickKeepsTheFirstWindowAndText();
    void closingDropsTheTextAndTheNextClickReadsAnew();
    void emptyOrUnreadableFileGivesAnEmptyBox_data();
    void emptyOrUnreadableFileGivesAnEmptyBox();
};

void TestHelpViewer::missingFile()
{
    WindowBench bench;
    QVERIFY(bench.startUp());
    bench.window.MnuHelp->trigger();
    QCOMPARE(bench.prompts.messages, QStringList{"Help File could not be found"});
    QVERIFY(!bench.window.helpWindow());
    QVERIFY(openHelpWindows().isEmpty());
}

void TestHelpViewer::opensBelowTheMainWindowsTop_data()
{
    QTest::addColumn<QPoint>("mainAt");
    // Negative coordinates mean that the window stays where startup put it; the test moves it only
    // for x >= 0.
    QTest::newRow("centred") << QPoint(-1, -1);
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("moved") << QPoint(173, 91);
}

void TestHelpViewer::opensBelowTheMainWindowsTop()
{
    QFETCH(QPoint, mainAt);
    WindowBench bench;
    bench.writeFile("help.txt", "Backup / Restore\r\nSaves the settings.\r\n");
    QVERIFY(bench.startUp());
    if (mainAt.x() >= 0) {
        bench.window.move(mainAt);
    }
    // Taken after the move, since the help window is placed relative to the main window's frame at
    // the time of the click.
    const QPoint mainTopLeft = bench.window.frameGeometry().topLeft();

    bench.window.MnuHelp->trigger();
    FrmHelp* help = bench.window.helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(bench.prompts.messages.isEmpty());
    QCOMPARE(help->windowTitle(), QStringLiteral("Zelto-Control V Utility - Help"));
    // At 15 twips to a pixel, 450 / 15 = 30 down, and the size is 9090 / 15 = 606 by 7305 / 15 =
    // 487.
    QCOMPARE(help->frameGeometry().topLeft(), mainTopLeft + QPoint(0, 30)); // 450 twips
    QCOMPARE(help->frameGeometry().size(), QSize(606, 487));                // 9090 x 7305 twips
    QCOMPARE(help->minimumSize(), help->maximumSize());
    QCOMPARE(help->TextHelp->toPlainText(),
             QStringLiteral("Backup / Restore\nSaves the settings.\n"));
    QVERIFY(!help->TextHelp->isReadOnly());
    QCOMPARE(help->TextHelp->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Modeless: the main window stays usable.
    QCOMPARE(help->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(bench.window.isEnabled());
}

void TestHelpViewer::secondClickKeepsTheFirstWindowAndText()
{
    WindowBench bench;
    bench.writeFile("help.txt", "first text");
    QVERIFY(bench.startUp());
    bench.window.MnuHelp->trigger();
    FrmHelp* first = bench.window.helpWindow();
    QVERIFY(first);
    first->TextHelp->appendPlainText("typed by the user");

    // Changed while the window is open: a click that read the file again would replace the text
    // and lose the added line.
    bench.writeFile("help.txt", "second text");
    bench.window.MnuHelp->trigger();
    QCOMPARE(bench.window.helpWindow(), first);
    QCOMPARE(openHelpWindows().size(), 1);
    QCOMPARE(first->TextHelp->toPlainText(), QStringLiteral("first text\ntyped by the user"));
    QVERIFY(bench.prompts.messages.isEmpty());
}

void TestHelpViewer::closingDropsTheTextAndTheNextClickReadsAnew()
{
    WindowBench bench;
    bench.writeFile("help.txt", "first text");
    QVERIFY(bench.startUp());
    bench.window.MnuHelp->trigger();
    bench.window.helpWindow()->TextHelp->appendPlainText("typed by the user");
    closeHelp(bench.window);
    bench.writeFile("help.txt", "second text");

    bench.window.MnuHelp->trigger();
    QVERIFY(bench.window.helpWindow());
    QCOMPARE(bench.window.helpWindow()->TextHelp->toPlainText(), QStringLiteral("second text"));
    QCOMPARE(openHelpWindows().size(), 1);

    // The file gone meanwhile: the next click says so.
    closeHelp(bench.window);
    QVERIFY(QFile::remove(bench.filePath("help.txt")));
    bench.window.MnuHelp->trigger();
    // One message in the whole list also shows that the two earlier clicks gave none.
    QCOMPARE(bench.prompts.messages, QStringList{"Help File could not be found"});
}

void TestHelpViewer::emptyOrUnreadableFileGivesAnEmptyBox_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("empty") << false;
    QTest::newRow("unreadable") << true;
}

void TestHelpViewer::emptyOrUnreadableFileGivesAnEmptyBox()
{
    QFETCH(bool, unreadable);
    WindowBench bench;
    // The unreadable file has text, so an empty box below cannot come from an empty file.
    bench.writeFile("help.txt", unreadable ? "secret" : "");
    if (unreadable) {
        QFile::setPermissions(bench.filePath("help.txt"), QFile::WriteOwner);
        QFile probe(bench.filePath("help.txt"));
        // Root, for one, opens the file despite its permissions; the case cannot be set up then
        // and is skipped.
        if (probe.open(QIODevice::ReadOnly)) {
            QSKIP("this user reads files whatever their permissions say");
        }
    }
    QVERIFY(bench.startUp());
    bench.window.MnuHelp->trigger();
    QVERIFY(bench.window.helpWindow());
    QVERIFY(bench.window.helpWindow()->isVisible());
    QCOMPARE(bench.window.helpWindow()->TextHelp->toPlainText(), QString());
    QVERIFY(bench.prompts.messages.isEmpty());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
