// The mix log download against the in-process controller, on the virtual clock.

#include "FileSizeLimit.h"
#include "MixLogExpectations.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "mixlog/MixLogJob.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// 2026-12-15 14:03:53 in the United States English formats: short date, two blanks, long time.
const QByteArray Stamp = "12/15/26  2:03:53 PM";

// The settings the tests expect on COM1; the size of the input buffer is what tells the standing
// settings from those for the log.
PortSettings settingsWithBuffer(qint16 inputBufferSize)
{
    return PortSettings{QStringLiteral("COM1"), QStringLiteral("9600,N,8,1"), true, 1,
                        inputBufferSize};
}

// A controller on COM1, a folder for the log and the answer "Mix.txt" to the save dialog.
struct MixLogBench : TestBench
{
    // Sets up a download that succeeds. Tests then change the peer, the port or the answers before
    // they call download().
    MixLogBench()
    {
        port.setPeer(&peer);
        // The date for the stamp is fixed apart from the virtual clock that runs the waits, and
        // the locale is fixed too, so Stamp does not depend on the machine.
        context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        logPath = dir.filePath(QStringLiteral("Mix.txt"));
        // One answer serves one download; a test that downloads twice appends another.
        prompts.saveAnswers.append(logPath);
    }

    // Replaces the records of the controller, so it can be called again between two downloads.
    void setLog(const QList<QByteArray>& records, bool crlf = false)
    {
        peer.unit().mixLog() = records;
        peer.unit().faults().crlf = crlf;
    }

    // Runs the job, then picks the file names out of the recorded events. shownFiles is not
    // emptied here, and the tests that check it download once. If the job throws, nothing is
    // collected.
    JobOutcome download()
    {
        const JobOutcome outcome = downloadMixLog(context).outcome();
        for (const QString& entry : events.log) {
            if (entry.startsWith("log file ")) {
                // 9 is the length of "log file ", so the name alone is left.
                shownFiles.append(entry.mid(9));
            }
        }
        return outcome;
    }

    QTemporaryDir dir;
    QString logPath;
    SimPeer peer;
    QStringList shownFiles; // what the page's file label was given
};

// A controller that answers "*4" from a script of timed pieces.
QList<PeerReply> identThen(const QList<PeerReply>& log, const QByteArray& line)
{
    // Answers the probe at once so that the job goes on to the log. A command other than these two
    // gets no reply.
    if (line == "*3") {
        return {{0, "Zelto-Control V 5.10\r"}};
    }
    return line == "*4" ? log : QList<PeerReply>{};
}

// The points at which a download can give up; abortedDownloads() sets up the condition for each.
enum class Abort { DialogCancelled, SilentUnit, NoSuchFolder, NameOfAFolder, DiskFull, PortFails };

} // namespace

// Lets the enum be a column of the data table.
Q_DECLARE_METATYPE(Abort)

class TestMixLog : public QObject
{
    Q_OBJECT
private slots:
    void downloadAsTheUserSeesIt();
    void recordLines_data();
    void recordLines();
    void twoDownloadsAppendToOneFile();
    void logLongerThanTheOldInputBufferArrivesWhole();
    void streamIsReadInBlocks();
    void onlyWhatArrivesWithinTheWindowIsKept_data();
    void onlyWhatArrivesWithinTheWindowIsKept();
    void abortedDownloads_data();
    void abortedDownloads();
    void writeFailureDuringTheLogIsReported();
    void closingTheWindowKeepsWhatArrived();
    void simulatorReadsRecordsFromAFile_data();
    void simulatorReadsRecordsFromAFile();
};

void TestMixLog::downloadAsTheUserSeesIt()
{
    MixLogBench b;
    const QList<QByteArray> records{"0001/01 Auto\t4.52\t6.80", "0002/03 Calc\t5.10\t7.00"};
    b.setLog(records);
    // Watch the window while the log streams in: it must keep handling events, with the page
    // control off.
    int pumpsInWindow = 0;
    // The hook counts from the moment "*4" has been written, so pumping during the probe cannot
    // satisfy the check at the end.
    b.clock.setPumpHook([&] {
        if (b.port.written().contains("*4")) {
            ++pumpsInWindow;
        }
    });
    const qint64 start = b.clock.nowMs();

    const JobOutcome outcome = b.download();

    QVERIFY(outcome.succeeded());
    QCOMPARE(readFile(b.logPath), expectedSectionHead(Stamp) +
                                      "0001/01 Auto\t4.52\t6.80\r\n0002/03 Calc\t5.10\t7.00\r\n");
    QCOMPARE(b.statusLog, QStringList({"", "Checking for Zelto-Control V...", "Reading mix log...",
                                       "Mix log captured - file closed"}));
    // The label gets the path with the platform's own separators, while the save dialog answered
    // with forward slashes.
    QCOMPARE(b.shownFiles, QStringList{QDir::toNativeSeparators(b.logPath)});
    // The window's seconds as progress, one report a second.
    QCOMPARE(b.events.reports.first().done, 0);
    QCOMPARE(b.events.reports.last().done, 40);
    QCOMPARE(b.events.reports.last().total, 40);
    // Seconds 0 to 40 with both ends counted, hence 41.
    QCOMPARE(b.events.reports.size(), 41);

    QCOMPARE(b.prompts.fileChoices.size(), 1);
    const FileChoice& choice = b.prompts.fileChoices.first();
    QCOMPARE(choice.initialName, QStringLiteral("ZeltoControlVMixLog"));
    QCOMPARE(choice.filterDescription, QStringLiteral("(*.txt)"));
    QCOMPARE(choice.filterPattern, QStringLiteral("*.txt"));

    QCOMPARE(b.port.written(), QByteArray("*3\r*4\r"));
    // Standing settings, the enlarged buffer for the log, the standing settings again.
    QCOMPARE(b.port.opens(),
             QList<PortSettings>(
                 {settingsWithBuffer(1024), settingsWithBuffer(25000), settingsWithBuffer(1024)}));
    // The link is standing: the job must hand the port back open.
    QVERIFY(b.port.isOpen());
    // 1 s before the probe, its 2 s wait, 1 s before the log and the 40 s window.
    QVERIFY(b.clock.nowMs() - start >= 44000);
    QVERIFY(pumpsInWindow > 0);
}

void TestMixLog::recordLines_data()
{
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("CR ends") << QList<QByteArray>{"A\t1", "B\t2"} << false
                             << QByteArray("A\t1\r\nB\t2\r\n");
    // The record line ends at the CR, so the LF behind it becomes the first character of the next.
    // The LF after the last CR has no CR to follow it and is dropped.
    QTest::newRow("CR LF ends: the LF opens the next record line")
        << QList<QByteArray>{"A\t1", "B\t2", "C\t3"} << true
        << QByteArray("A\t1\r\n\nB\t2\r\n\nC\t3\r\n");
    QTest::newRow("empty record") << QList<QByteArray>{"A", "", "C"} << false
                                  << QByteArray("A\r\n\r\nC\r\n");
    // The controller sends A CR LF, CR LF, C CR LF. Cut at each CR this gives "A", "\n" and "\nC",
    // and CR LF is put behind each.
    QTest::newRow("empty record, CR LF ends")
        << QList<QByteArray>{"A", "", "C"} << true << QByteArray("A\r\n\n\r\n\nC\r\n");
    // Blanks and tabs at both ends, a control character and a byte above 127 must reach the file
    // without trimming or recoding.
    QTest::newRow("any other character as received")
        << QList<QByteArray>{QByteArray("\t lead\x01\xe9 trail \t")} << false
        << QByteArray("\t lead\x01\xe9 trail \t\r\n");
    // No records within the window is still a capture: the status is the same as for a full log.
    QTest::newRow("empty log: the head alone") << QList<QByteArray>{} << false << QByteArray();
}

void TestMixLog::recordLines()
{
    QFETCH(QList<QByteArray>, records);
    QFETCH(bool, crlf);
    QFETCH(QByteArray, lines);

    MixLogBench b;
    b.setLog(records, crlf);
    b.download();
    QCOMPARE(readFile(b.logPath), expectedSectionHead(Stamp) + lines);
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
}

void TestMixLog::twoDownloadsAppendToOneFile()
{
    MixLogBench b;
    // Content from before the download must survive, since sections are added at the end of the
    // file.
    writeFile(b.logPath, "kept from before\r\n");
    b.prompts.saveAnswers.append(b.logPath);

    b.setLog({"first"});
    b.download();
    // A date and time with single digits: the second section gets its own stamp, without leading
    // zeros. The whole head is written again.
    b.context.wallClock = [] { return QDateTime(QDate(2027, 1, 2), QTime(9, 5, 7)); };
    b.setLog({"second", "third"});
    b.download();

    QCOMPARE(readFile(b.logPath), "kept from before\r\n" + expectedSectionHead(Stamp) +
                                      "first\r\n" + expectedSectionHead("1/2/27  9:05:07 AM") +
                                      "second\r\nthird\r\n");
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
}

void TestMixLog::logLongerThanTheOldInputBufferArrivesWhole()
{
    MixLogBench b;
    const QList<QByteArray> records = zsim::makeMixLog(320);
    b.setLog(records, true);
    const QByteArray lines = expectedRecordLines(records, true);
    // Guards the test itself: a log that fits into 25000 bytes would arrive whole even if it were
    // read at the end.
    QVERIFY2(lines.size() > 25000, "the log must not fit the download's input buffer");
    // A real port loses what its buffer has no room for: the log must be read as it comes,
    // never piling up in the port.
    qint64 mostWaiting = 0;
    // The hook samples the port at every pump of the clock and keeps the highest count of unread
    // characters.
    b.clock.setPumpHook([&] { mostWaiting = qMax(mostWaiting, b.port.inputWaiting()); });

    const JobOutcome outcome = b.download();

    QVERIFY(outcome.succeeded());
    QCOMPARE(readFile(b.logPath), expectedSectionHead(Stamp) + lines);
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
    // 1024 is the standing buffer size, far less than the 25000 the download asks for.
    QVERIFY2(mostWaiting < 1024, qPrintable(QStringLiteral("%1 waiting").arg(mostWaiting)));
}

void TestMixLog::streamIsReadInBlocks()
{
    MixLogBench b;
    const QList<QByteArray> records = zsim::makeMixLog(460); // the line busy the whole window
    b.setLog(records);
    // -1 means that "*4" has not been seen yet. The first pump after it fixes the count, so
    // queries made for the probe are left out.
    qint64 queriesBeforeLog = -1;
    b.clock.setPumpHook([&] {
        if (queriesBeforeLog < 0 && b.port.written().contains("*4")) {
            queriesBeforeLog = b.port.inputQueries();
        }
    });

    QVERIFY(b.download().succeeded());

    // About 38000 characters came; the port was asked a few hundred times, not once or more
    // for each of them.
    const qint64 queries = b.port.inputQueries() - queriesBeforeLog;
    QVERIFY2(queries < 1000, qPrintable(QStringLiteral("%1 queries").arg(queries)));
    const QByteArray kept = readFile(b.logPath);
    // At about 1.04 ms a character, 40 s bring some 38400 characters; 35000 leaves room for the
    // record cut off at the end.
    QVERIFY(kept.size() > expectedSectionHead(Stamp).size() + 35000);
    // The log is longer than the window, so the file cannot hold it whole. Being a prefix of the
    // full text shows that nothing was lost or doubled up to the cut.
    QVERIFY(expectedRecordLines(records, false)
                .startsWith(kept.mid(expectedSectionHead(Stamp).size())));
}

void TestMixLog::onlyWhatArrivesWithinTheWindowIsKept_data()
{
    QTest::addColumn<QList<PeerReply>>("log");
    QTest::addColumn<QByteArray>("lines");

    // Delays count from "*4"; one character takes about 1.04 ms at 9600 baud.
    QTest::newRow("a record that ends just inside the window")
        << QList<PeerReply>{{0, "first\r"}, {39900, "last\r"}} << QByteArray("first\r\nlast\r\n");
    // Starts 100 ms after the 40 s window has closed, so nothing of it may reach the file.
    QTest::newRow("a record that ends after the window")
        << QList<PeerReply>{{0, "first\r"}, {40100, "late\r"}} << QByteArray("first\r\n");
    // Characters without a CR are not a record: "part" is dropped although it came in time.
    QTest::newRow("a record whose CR never comes")
        << QList<PeerReply>{{0, "first\rpart"}} << QByteArray("first\r\n");
}

void TestMixLog::onlyWhatArrivesWithinTheWindowIsKept()
{
    QFETCH(QList<PeerReply>, log);
    QFETCH(QByteArray, lines);

    MixLogBench b;
    // Holds the row's log by reference; it takes the place of the simulator that the bench had put
    // on the port.
    ScriptedPeer peer([&](const QByteArray& line) { return identThen(log, line); });
    b.port.setPeer(&peer);
    b.download();
    QCOMPARE(readFile(b.logPath), expectedSectionHead(Stamp) + lines);
    QCOMPARE(b.status.text(), QStringLiteral("Mix log captured - file closed"));
}

// The rows follow the order of the job: the dialog, the probe with "*3", opening the file, writing
// the head, and opening the port again for the log. The sent column shows how far it got; "*4"
// appears in no row.
void TestMixLog::abortedDownloads_data()
{
    QTest::addColumn<Abort>("abort");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("fileShown");
    QTest::addColumn<QByteArray>("fileAfter"); // the log file's content after the download

    const QByteArray before = "kept from before\r\n";
    QTest::newRow("dialog cancelled")
        << Abort::DialogCancelled << "Invalid filename - download aborted" << QByteArray() << false
        << before;
    // The blank at the end belongs to the status text.
    QTest::newRow("silent unit: the file is not touched")
        << Abort::SilentUnit << "Error - no response " << QByteArray("*3\r") << false << before;
    // The probe was answered, so the file name is already shown when the open fails. "<missing>"
    // is what readFile gives where there is no file to read.
    QTest::newRow("file in a folder that does not exist")
        << Abort::NoSuchFolder << "Error - cannot open Mix.txt - download aborted"
        << QByteArray("*3\r") << true << QByteArray("<missing>");
    QTest::newRow("file name of a folder")
        << Abort::NameOfAFolder << "Error - cannot open Mix.txt - download aborted"
        << QByteArray("*3\r") << true << QByteArray("<missing>");
#ifdef Q_OS_LINUX
    // The device can be opened, so it is writing the head that fails. The last column is not
    // compared in this row.
    QTest::newRow("disk full before the log is asked for")
        << Abort::DiskFull << "Error - cannot write full - download aborted" << QByteArray("*3\r")
        << true << QByteArray();
#endif
    // The head is in the file before the port is opened again, so it stays there behind the
    // earlier content.
    QTest::newRow("port lost before the log is asked for")
        << Abort::PortFails << "Error - port failure - download aborted" << QByteArray("*3\r")
        << true << before + expectedSectionHead(Stamp);
}

void TestMixLog::abortedDownloads()
{
    QFETCH(Abort, abort);
    QFETCH(QString, status);
    QFETCH(QByteArray, sent);
    QFETCH(bool, fileShown);
    QFETCH(QByteArray, fileAfter);

    MixLogBench b;
    QString file = b.logPath;
    // Written for all cases, so the rows that give up before the file is opened can show that it
    // was left alone.
    writeFile(b.logPath, "kept from before\r\n");
    switch (abort) {
    case Abort::DialogCancelled:
        // With no answer left, the save dialog counts as cancelled.
        b.prompts.saveAnswers.clear();
        break;
    case Abort::SilentUnit:
        b.peer.unit().faults().silent = true;
        break;
    case Abort::NoSuchFolder:
        file = b.dir.filePath(QStringLiteral("gone/Mix.txt"));
        break;
    case Abort::NameOfAFolder:
        file = b.dir.filePath(QStringLiteral("folder/Mix.txt"));
        // Makes a folder with the name of the log file, so that opening it as a file fails.
        QVERIFY(QDir().mkpath(file));
        break;
    case Abort::DiskFull:
        // A Linux device on which a write fails as if the disk were full.
        file = QStringLiteral("/dev/full");
        // Appending tries to seek to the end, which a device cannot.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot call seek"));
        break;
    case Abort::PortFails:
        // The port is open for the probe but cannot be opened again.
        b.port.setOpenFailure(QStringLiteral("COM1"), QStringLiteral("device gone"));
        break;
    }
    if (abort != Abort::DialogCancelled) {
        // Takes the place of the answer from the bench, so the dialog returns the file of this
        // case.
        b.prompts.saveAnswers = QStringList{file};
    }

    const JobOutcome outcome = b.download();

    QCOMPARE(b.status.text(), status);
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.text(), status);
    QVERIFY(!b.statusLog.contains(QStringLiteral("Mix log captured - file closed")));
    QCOMPARE(b.port.written(), sent);
    QCOMPARE(b.shownFiles.size(), fileShown ? 1 : 0);
    // Reading /dev/full yields zero bytes without end, so it must not be read back.
    if (abort != Abort::DiskFull) {
        QCOMPARE(readFile(file), fileAfter);
    }
    // Whichever step failed, the port must be left with the standing settings, also when opening
    // it with the larger buffer was what failed.
    QCOMPARE(b.port.settings(), settingsWithBuffer(1024));
}

void TestMixLog::writeFailureDuringTheLogIsReported()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a file size limit to make a write fail");
#else
    MixLogBench b;
    const QList<QByteArray> records = zsim::makeMixLog(20);
    b.setLog(records);
    const QByteArray head = expectedSectionHead(Stamp);
    const qint64 start = b.clock.nowMs();
    {
        // Room for the head and a few records, as on a disk that fills up meanwhile.
        const FileSizeLimit limit(rlim_t(head.size() + 300));
        QVERIFY(!b.download().succeeded());
    }

    QCOMPARE(b.status.text(), QStringLiteral("Error - cannot write Mix.txt - download aborted"));
    QVERIFY(!b.statusLog.contains(QStringLiteral("Mix log captured - file closed")));
    const QByteArray kept = readFile(b.logPath);
    QVERIFY(kept.startsWith(head));
    // What was written before the failure is kept: the head whole, and no more than the limit
    // allowed.
    QVERIFY(kept.size() <= head.size() + 300);
    // The controller was let finish its stream before the port went back to its settings.
    QCOMPARE(b.port.written(), QByteArray("*3\r*4\r"));
    // 1 + 2 + 1 + 40 s, the same as for a download that succeeds: the failed write does not cut
    // the window short.
    QVERIFY(b.clock.nowMs() - start >= 44000);
    QCOMPARE(b.port.settings(), settingsWithBuffer(1024));
#endif
}

void TestMixLog::closingTheWindowKeepsWhatArrived()
{
    MixLogBench b;
    ScriptedPeer peer([](const QByteArray& line) {
        // The shutdown comes between the two records, 10 s into the window, so "second" at 30 s is
        // not to arrive.
        return identThen({{0, "first\r"}, {30000, "second\r"}}, line);
    });
    b.port.setPeer(&peer);
    qint64 logAskedAt = -1;
    b.clock.setPumpHook([&] {
        // Notes the time of the first pump after "*4"; the 10 s are counted from there and not
        // from the start of the probe.
        if (logAskedAt < 0 && b.port.written().contains("*4")) {
            logAskedAt = b.clock.nowMs();
        }
        if (logAskedAt >= 0 && b.clock.nowMs() - logAskedAt >= 10000) {
            b.clock.requestShutdown();
        }
    });

    // Closing the window leaves the job by an exception, so there is no outcome to check. The
    // record that had arrived must be in the file all the same.
    QVERIFY_THROWS_EXCEPTION(JobInterrupted, b.download());
    QCOMPARE(readFile(b.logPath), expectedSectionHead(Stamp) + "first\r\n");
}

void TestMixLog::simulatorReadsRecordsFromAFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("records");

    const QList<QByteArray> two{"A\t1", "B\t2"};
    QTest::newRow("LF") << QByteArray("A\t1\nB\t2\n") << two;
    QTest::newRow("CR LF") << QByteArray("A\t1\r\nB\t2\r\n") << two;
    QTest::newRow("CR") << QByteArray("A\t1\rB\t2\r") << two;
    QTest::newRow("no line end at the end") << QByteArray("A\t1\nB\t2") << two;
    // An empty line between others counts, but the line end that closes the file does not add a
    // record.
    QTest::newRow("an empty line is an empty record")
        << QByteArray("A\n\nC\n") << QList<QByteArray>{"A", "", "C"};
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
}

void TestMixLog::simulatorReadsRecordsFromAFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, records);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    writeFile(path, text);
    // Starts with an entry of its own to show that loading replaces the list and does not add to
    // it.
    zsim::MixLogRecords loaded{"stale"};
    QString error;
    QVERIFY(zsim::loadMixLog(path, loaded, &error));
    QCOMPARE(loaded, records);
    // A file that does not exist is reported by the return value and a text. An empty file, as in
    // the last row, is a valid log without records.
    QVERIFY(!zsim::loadMixLog(dir.filePath(QStringLiteral("none.txt")), loaded, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestMixLog)
#include "tst_mixlog.moc"
