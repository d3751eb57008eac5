// zcv's frame in process: the port choice, the console prompts, and how a job's status texts
// become output lines and the exit status.

#include "BufferConsole.h"
#include "CliSession.h"
#include "ExitStatus.h"
#include "PortArgument.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::cli;
using namespace zcv::test;

// Checks how an argument and config.ini become a port, how questions and messages use the console,
// and how a job's reports become output and an exit status. BufferConsole feeds prepared input and
// collects output and errors apart, so a case can tell which stream a text went to. The session
// cases build console, environment and session in that order and hand runJob() a lambda; it runs
// on the line thread and reports through its JobContext, while the main thread prints. Settings
// files are written to temporary folders only.
class TestZcvFrame : public QObject
{
    Q_OBJECT
private slots:
    void choosePortCases_data();
    void choosePortCases();
    void comPortDeviceComesFromThePortsSection();
    void confirmAnswers_data();
    void confirmAnswers();
    void confirmAnswerFromArgumentsReadsNoInput();
    void messagesGoToStandardErrorLineByLine();
    void openFileThatMustExist();
    void statusTextsAndExitStatus_data();
    void statusTextsAndExitStatus();
    void progressLine_data();
    void progressLine();
    void interruptedJobFails();
    void portThatDoesNotOpenSaysWhy();
};

void TestZcvFrame::choosePortCases_data()
{
    QTest::addColumn<QByteArray>("config"); // empty: no config.ini
    QTest::addColumn<QString>("argument");
    // A result has one of two forms: a COM number from 1 to 10 with no device, or number 0
    // together with a device path or network address.
    QTest::addColumn<int>("number"); // -1: usage error
    QTest::addColumn<QString>("device");

    QTest::newRow("number") << QByteArray() << "3" << 3 << QString();
    QTest::newRow("10") << QByteArray() << "10" << 10 << QString();
    QTest::newRow("device path") << QByteArray() << "/dev/ttyUSB0" << 0 << "/dev/ttyUSB0";
    QTest::newRow("network address")
        << QByteArray() << "socket://10.1.2.3:4002" << 0 << "socket://10.1.2.3:4002";
    // The scheme is recognised, but 0 is no port to connect to, so the argument is refused instead
    // of being taken for a device path.
    QTest::newRow("malformed network address")
        << QByteArray() << "rfc2217://host:0" << -1 << QString();
    QTest::newRow("0") << QByteArray() << "0" << -1 << QString();
    QTest::newRow("11") << QByteArray() << "11" << -1 << QString();
    QTest::newRow("argument beats saved port")
        << QByteArray("[Settings]\r\nPort=5\r\n") << "2" << 2 << QString();
    QTest::newRow("no file: COM1") << QByteArray() << QString() << 1 << QString();
    QTest::newRow("saved 7") << QByteArray("[Settings]\r\nPort=7\r\n") << QString() << 7
                             << QString();
    // A saved value that is no number from 1 to 10 is an error; it does not fall back to COM1 as a
    // missing file does.
    QTest::newRow("saved letters")
        << QByteArray("[Settings]\r\nPort=abc\r\n") << QString() << -1 << QString();
    QTest::newRow("saved 12") << QByteArray("[Settings]\r\nPort=12\r\n") << QString() << -1
                              << QString();
}

void TestZcvFrame::choosePortCases()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, argument);
    QFETCH(int, number);
    QFETCH(QString, device);

    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // An empty column means that the file is absent, which is a case of its own, and the check at
    // the end relies on it still being absent.
    if (!config.isEmpty()) {
        writeFile(path, config);
    }
    if (number < 0) {
        QVERIFY_THROWS_EXCEPTION(UsageError, choosePort(argument, path));
    } else {
        QCOMPARE(choosePort(argument, path), (PortChoice{number, device}));
    }
    QCOMPARE(QFile::exists(path), !config.isEmpty()); // choosing writes nothing
}

void TestZcvFrame::comPortDeviceComesFromThePortsSection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    writeFile(path, "[Ports]\nCOM2=/dev/ttyUSB0\n[Settings]\nPort=2\n");
    // With no argument the saved Port=2 decides, and the [Ports] section then supplies the device
    // for COM2.
    const PortChoice saved = choosePort({}, path);
    QCOMPARE(deviceOf(saved, path), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(describePort(saved, path), QStringLiteral("COM2 (/dev/ttyUSB0)"));
    // COM3 has no line in [Ports], so it gets the serial device numbered one lower: 3 becomes
    // /dev/ttyS2.
    QCOMPARE(deviceOf(choosePort("3", path), path), QStringLiteral("/dev/ttyS2"));
}

void TestZcvFrame::confirmAnswers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");

    QTest::newRow("ok") << QByteArray("ok\n") << true;
    // Blanks around the answer, the carriage return and the case of the letters do not count.
    QTest::newRow("OK with blanks") << QByteArray("  OK \r\n") << true;
    QTest::newRow("y") << QByteArray("y\n") << true;
    QTest::newRow("yes") << QByteArray("Yes\n") << true;
    QTest::newRow("cancel") << QByteArray("cancel\n") << false;
    QTest::newRow("empty line: the default") << QByteArray("\n") << false;
    // The whole word has to match; beginning with "ok" is not enough to confirm.
    QTest::newRow("anything else") << QByteArray("okay\n") << false;
    // When the input has ended the question must come back as cancelled, so a run without a
    // keyboard neither hangs nor overwrites anything.
    QTest::newRow("end of input") << QByteArray() << false;
}

void TestZcvFrame::confirmAnswers()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);

    BufferConsole io(input);
    ConsolePrompts prompts(io.console);
    QCOMPARE(prompts.confirmOkCancel("Overwrite?"), ok);
    // The question goes to standard error, so redirected output stays free of it; the brackets
    // show what an empty line will choose.
    QVERIFY(io.errors().startsWith("Overwrite?\nOK or Cancel? [Cancel] "));
    QVERIFY(io.output().isEmpty());
}

void TestZcvFrame::confirmAnswerFromArgumentsReadsNoInput()
{
    // The input would answer "cancel", so a confirmed question proves that the preset answer was
    // used.
    BufferConsole io("cancel\n");
    ConsolePrompts prompts(io.console);
    prompts.setConfirmAnswer(true);
    QVERIFY(prompts.confirmOkCancel("Overwrite?"));
    QCOMPARE(io.in.pos(), 0); // the line is left for a later question
    // A later setting replaces the earlier one, and it too answers without input: false is a
    // preset "Cancel", not a return to asking.
    prompts.setConfirmAnswer(false);
    QVERIFY(!prompts.confirmOkCancel("Go on?"));
}

void TestZcvFrame::messagesGoToStandardErrorLineByLine()
{
    BufferConsole io;
    ConsolePrompts prompts(io.console);
    // A lone carriage return and a CR LF pair each become one line break, so the pair must not
    // leave an empty line between "or" and "Cancel". A final line break is added.
    prompts.inform("Recipe backup file already exists.\rPress OK to overwrite this file or\r\n"
                   "Cancel");
    QCOMPARE(io.errors(), QStringLiteral("Recipe backup file already exists.\nPress OK to "
                                         "overwrite this file or\nCancel\n"));
    QVERIFY(io.output().isEmpty());
}

void TestZcvFrame::openFileThatMustExist()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("Recipes.ZC5");
    writeFile(existing, "x");
    BufferConsole io;
    ConsolePrompts prompts(io.console);
    FileChoice choice;
    choice.mustExist = true;

    QCOMPARE(prompts.chooseOpenFile(choice), QString()); // none given: cancelled
    prompts.setOpenFile(existing);
    QCOMPARE(prompts.chooseOpenFile(choice), existing);
    prompts.setOpenFile(dir.filePath("missing.ZC5"));
    // A missing file gives the same empty result as no file at all, so the caller sees a cancelled
    // dialog; the name on standard error is what tells the two apart.
    QCOMPARE(prompts.chooseOpenFile(choice), QString());
    QVERIFY(io.errors().contains("missing.ZC5"));
    choice.mustExist = false; // a save dialog's file need not exist
    prompts.setSaveFile(dir.filePath("report.txt"));
    QCOMPARE(prompts.chooseSaveFile(choice), dir.filePath("report.txt"));
}

void TestZcvFrame::statusTextsAndExitStatus_data()
{
    // A job's status writes: "." appends a progress dot, "" clears the line.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("succeeded"); // the job's outcome
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("success") << QStringList{"Parameter 101", "Parameter 102", "Finished"} << true
                             << "Parameter 101\nParameter 102\nFinished\n"
                             << 0;
    // The leading empty text must not print a blank line, and the dots must not break up or repeat
    // the line they follow.
    QTest::newRow("dots and clearing print nothing")
        << QStringList{"", "Recipe 1", ".", ".", "Finished", "."} << true << "Recipe 1\nFinished\n"
        << 0;
    QTest::newRow("failure") << QStringList{"Parameter 101",
                                            "Error - parameter 101 - Backup cancelled"}
                             << false << "Parameter 101\nError - parameter 101 - Backup cancelled\n"
                             << 1;
    // The outcome decides, not the text last shown.
    QTest::newRow("failure after a success text")
        << QStringList{"Finished"} << false << "Finished\n"
        << 1;
    QTest::newRow("nothing written") << QStringList{} << false << "" << 1;
}

void TestZcvFrame::statusTextsAndExitStatus()
{
    QFETCH(QStringList, writes);
    QFETCH(bool, succeeded);
    QFETCH(QString, output);
    QFETCH(int, exitStatus);

    BufferConsole io;
    CliEnvironment env{io.console, QString()};
    CliSession session(env);
    // The lambda may refer to the test's locals because runJob() returns only once the job has
    // ended, with the exit status made from its outcome.
    const int status = session.runJob([&](JobContext& job) {
        for (const QString& w : writes) {
            if (w == ".") {
                job.status.appendDot();
            } else {
                job.status.set(w); // printed by the main thread, in order
            }
        }
        // value() returns an empty string for an index outside the list, which covers the row
        // without writes, where the index is -1. The outcome repeats the last text, yet the rows
        // expect it once, so the outcome's own text is not printed.
        const QString last = writes.value(writes.size() - 1);
        // A kind without a hint: standard error stays empty.
        return succeeded ? JobOutcome::success(last)
                         : JobOutcome::failure(FailureKind::Refused, last);
    });
    QCOMPARE(io.output(), output);
    QCOMPARE(status, exitStatus);
    QVERIFY(io.errors().isEmpty());
}

void TestZcvFrame::progressLine_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("terminal") << true << false;
    // Quiet takes away the progress line only; the status line is still expected on standard
    // output in all three rows.
    QTest::newRow("terminal, quiet") << true << true;
    QTest::newRow("pipe") << false << false;
}

void TestZcvFrame::progressLine()
{
    QFETCH(bool, terminal);
    QFETCH(bool, quiet);

    BufferConsole io;
    io.console.setErrorIsTerminal(terminal);
    io.console.setQuiet(quiet);
    CliEnvironment env{io.console, QString()};
    CliSession session(env);
    // The job runs on the line thread; the main thread prints what it reports, in order.
    session.runJob([&](JobContext& job) {
        // Progress is reported first, so that the status text after it finds a drawn line that has
        // to be cleared out of its way.
        job.events.report(JobProgress{"Recipes", 5, 20, true});
        job.status.set("Recipe 6");
        return JobOutcome::success("Finished");
    });

    QCOMPARE(io.output(), QStringLiteral("Recipe 6\n"));
    if (terminal && !quiet) {
        // 5 of 20 is 25 %, which fills 5 of the bar's 20 places. The carriage return goes back to
        // the start of the line, and the escape sequence erases from the cursor to the line's end,
        // so nothing of a longer line stays visible.
        const QString line = QStringLiteral("\rRecipes  [#####...............]   25%\x1b[K");
        // Drawn; cleared before the status line printed and drawn again at once after it;
        // cleared at the end.
        QCOMPARE(io.errors(), line + "\r\x1b[K" + line + "\r\x1b[K");
    } else {
        QCOMPARE(io.errors(), QString());
    }
}

void TestZcvFrame::interruptedJobFails()
{
    BufferConsole io;
    CliEnvironment env{io.console, QString()};
    CliSession session(env);
    const int status = session.runJob([](JobContext& job) {
        job.status.set("Finished");
        // Asked for within the job and before the wait, so the case needs neither a signal nor any
        // timing: the wait has to abandon the job instead of returning to it.
        job.clock().requestShutdown(); // as Ctrl+C does
        job.clock().waitMs(10000);
        job.status.set("not reached");
        return JobOutcome::success("not reached");
    });
    // The last status text was "Finished", but the interruption decides the exit status.
    QCOMPARE(status, int(ExitJobFailed));
    QCOMPARE(io.errors(), QStringLiteral("zcv: interrupted\n"));
}

void TestZcvFrame::portThatDoesNotOpenSaysWhy()
{
    BufferConsole io;
    CliEnvironment env{io.console, QString()};
    CliSession session(env);
    // Success here says nothing about the device, which does not exist: the port is only opened
    // when a job starts.
    QVERIFY(session.openPort({0, "/nonexistent/ttyZCV"}));
    bool ran = false;
    const int status = session.runJob([&](JobContext&) {
        ran = true;
        return JobOutcome::success("not reached");
    });
    QCOMPARE(status, int(ExitJobFailed));
    QVERIFY(!ran); // the job's first step, the open, ended it
    QVERIFY(session.portFailed());
    // What to do, and no more: no hint of a kind after it.
    QVERIFY2(io.errors().startsWith("zcv: ") && io.errors().contains("/nonexistent/ttyZCV") &&
                 io.errors().count('\n') == 1,
             qPrintable(io.errors()));
}

// Needs no display, as the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestZcvFrame)
#include "tst_zcvframe.moc"
