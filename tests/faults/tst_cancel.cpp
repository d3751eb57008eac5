// Cancel, on the virtual clock: a backup, a restore (in its snapshot, and after its first
// write), a compare and a mix log download, each stopped part-way. Nothing goes out after the
// command in flight, every file is whole, and the last text says what the stop left.

#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/CompareJob.h"
#include "backup/RestoreJob.h"
#include "mixlog/MixLogJob.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

const QDateTime Stamp(QDate(2026, 12, 15), QTime(14, 3, 53));

// The unit, and a backup folder that holds an earlier pair of it.
struct CancelBench : TestBench
{
    CancelBench() : peer(zsim::UnitState::makeDefault(true, 3))
    {
        port.setPeer(&peer);
        context.wallClock = [] { return Stamp; };
        TestBench earlier;
        SimPeer unit(zsim::UnitState::makeDefault(true, 3));
        earlier.port.setPeer(&unit);
        QVERIFY(runBackup(earlier.context, {dir.path(), false, [](int) { return true; }, 99})
                    .succeeded());
        systemBefore = readFile(backupFilePath(dir.path(), SystemFileName));
        recipesBefore = readFile(backupFilePath(dir.path(), RecipeFileName));
    }

    // Asks the job to stop once the unit has heard `lines` commands; the stop comes while the
    // reply to the last of them is awaited.
    void cancelAfterLines(qsizetype lines)
    {
        clock.setPumpHook([this, lines] {
            if (!cancelRequested && peer.unit().linesHeard().size() >= lines) {
                heardAtCancel = peer.unit().linesHeard().size();
                cancelRequested = true;
            }
        });
    }
    qsizetype heardAfterCancel() { return peer.unit().linesHeard().size() - heardAtCancel; }
    bool pairUnchanged()
    {
        return readFile(backupFilePath(dir.path(), SystemFileName)) == systemBefore &&
               readFile(backupFilePath(dir.path(), RecipeFileName)) == recipesBefore;
    }

    QTemporaryDir dir;
    SimPeer peer;
    QByteArray systemBefore;
    QByteArray recipesBefore;
    qsizetype heardAtCancel = -1;
};

int writesIn(const QList<QByteArray>& lines)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const QByteArray& l) { return l.startsWith("# W"); }));
}

} // namespace

class TestCancel : public QObject
{
    Q_OBJECT
private slots:
    void backupKeepsTheEarlierPairAndWhatItRead();
    void restoreInItsSnapshotWritesNothing();
    void restoreAfterItsFirstWriteNamesTheSnapshot_data();
    void restoreAfterItsFirstWriteNamesTheSnapshot();
    void compareWritesNothing();
    void mixLogKeepsTheWholeRecordsThatCame();
};

void TestCancel::backupKeepsTheEarlierPairAndWhatItRead()
{
    CancelBench b;
    b.cancelAfterLines(50); // "*3", the 46 system parameters, "*3", the first recipe's reads
    const JobOutcome outcome =
        runBackup(b.context, {b.dir.path(), false, [](int) { return true; }, 99});

    QCOMPARE(outcome.kind(), FailureKind::Cancelled);
    QCOMPARE(b.status.text(), QStringLiteral("Backup cancelled"));
    QCOMPARE(b.heardAfterCancel(), 0);
    QVERIFY(b.pairUnchanged());
    const QList<HistoryEntry> entries = readHistory(b.dir.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, HistoryKind::Incomplete);
    QVERIFY(entries.first().files.contains("System.ZC5"));
}

void TestCancel::restoreInItsSnapshotWritesNothing()
{
    CancelBench b;
    b.cancelAfterLines(10); // "*3", then the snapshot's reads
    const JobOutcome outcome =
        runRestore(b.context, {b.dir.path(), false, TransferMode::Paced, true});

    QCOMPARE(outcome.kind(), FailureKind::Cancelled);
    QCOMPARE(b.status.text(), QStringLiteral("Restore cancelled - nothing was written"));
    QCOMPARE(b.heardAfterCancel(), 0);
    QCOMPARE(writesIn(b.peer.unit().linesHeard()), 0);
    QVERIFY(readHistory(b.dir.path()).isEmpty());
    QVERIFY(b.pairUnchanged());
}

void TestCancel::restoreAfterItsFirstWriteNamesTheSnapshot_data()
{
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<QString>("text");
    QTest::newRow("after the snapshot")
        << true
        << "Restore cancelled - the unit holds part of the restore; Backup History can restore "
           "the entry of 2026-12-15 14.03.53";
    QTest::newRow("without a snapshot")
        << false << "Restore cancelled - the unit holds part of the restore";
}

void TestCancel::restoreAfterItsFirstWriteNamesTheSnapshot()
{
    QFETCH(bool, snapshot);
    QFETCH(QString, text);

    CancelBench b;
    // Once the third write is out.
    b.clock.setPumpHook([&b] {
        if (!b.cancelRequested && writesIn(b.peer.unit().linesHeard()) >= 3) {
            b.heardAtCancel = b.peer.unit().linesHeard().size();
            b.cancelRequested = true;
        }
    });
    const JobOutcome outcome =
        runRestore(b.context, {b.dir.path(), false, TransferMode::Paced, snapshot});

    QCOMPARE(outcome.kind(), FailureKind::Cancelled);
    QCOMPARE(outcome.text(), text);
    QCOMPARE(b.status.text(), text);
    QCOMPARE(b.heardAfterCancel(), 0);
    QCOMPARE(writesIn(b.peer.unit().linesHeard()), 3);
    const QList<HistoryEntry> entries = readHistory(b.dir.path());
    QCOMPARE(entries.size(), snapshot ? 1 : 0);
    if (snapshot) {
        QCOMPARE(entries.first().kind, HistoryKind::BeforeRestore);
        QCOMPARE(entries.first().name(), QStringLiteral("2026-12-15 14.03.53"));
    }
    QVERIFY(b.pairUnchanged());
}

void TestCancel::compareWritesNothing()
{
    CancelBench b;
    const QStringList before = QDir(b.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    b.cancelAfterLines(20);
    const CompareResult result = runCompare(b.context, {b.dir.path()});

    QCOMPARE(result.kind(), FailureKind::Cancelled);
    QVERIFY(!result.value());
    QCOMPARE(b.status.text(), QStringLiteral("Compare cancelled"));
    QCOMPARE(b.heardAfterCancel(), 0);
    QCOMPARE(QDir(b.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QVERIFY(b.pairUnchanged());
}

void TestCancel::mixLogKeepsTheWholeRecordsThatCame()
{
    CancelBench b;
    b.peer.unit().mixLog() = zsim::makeMixLog(300); // streams for most of the window
    const QString log = b.dir.filePath("Mix.txt");
    b.prompts.saveAnswers = {log};
    qint64 cancelledAt = -1;
    qint64 sizeAtCancel = -1;
    b.clock.setPumpHook([&] {
        if (!b.cancelRequested && b.status.text() == "Reading mix log..." &&
            QFileInfo(log).size() > 2000) {
            b.cancelRequested = true;
            cancelledAt = b.clock.nowMs();
            sizeAtCancel = QFileInfo(log).size();
        }
    });
    const JobOutcome outcome = downloadMixLog(b.context).outcome();

    QCOMPARE(outcome.kind(), FailureKind::Cancelled);
    QCOMPARE(b.status.text(), QStringLiteral("Mix log download cancelled - file closed"));
    QVERIFY(cancelledAt > 0);
    QVERIFY(b.clock.nowMs() - cancelledAt <= 1000); // within a second of the 40 s window
    // Whole records only, as far as they came.
    const QByteArray written = readFile(log);
    QVERIFY(written.size() >= sizeAtCancel);
    QVERIFY(written.endsWith("\r\n"));
    QVERIFY(written.count("\r\n") < 300 + 5);
}

QTEST_GUILESS_MAIN(TestCancel)
#include "tst_cancel.moc"
