// Backup and restore with fast transfer, against the in-process controller on the virtual clock:
// the same files and the same commands as a paced run, only sooner.

#include "BackupFixtures.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupJob.h"
#include "backup/RestoreRuns.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// What one run left behind.
struct Run
{
    JobOutcome outcome;
    QByteArray systemFile;
    QByteArray recipeFile;
    QList<QByteArray> linesHeard;
    QByteArray written; // every byte the utility sent
    qint64 elapsedMs = 0;
};

// A unit answering every command after 20 ms; recoveryMs makes it drop a command that comes
// sooner than that after its last reply.
struct FastBench : TestBench
{
    FastBench(zsim::UnitState state, qint64 recoveryMs) : peer(std::move(state))
    {
        peer.unit().faults().replyDelayMs = 20;
        peer.unit().faults().recoveryMs = recoveryMs;
        peer.unit().setClock([this] { return clock.nowMs(); });
        port.setPeer(&peer);
        context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }

    Run finish(JobOutcome outcome, qint64 start)
    {
        return {outcome,
                readFile(dir.filePath("System.ZC5")),
                readFile(dir.filePath("Recipes.ZC5")),
                peer.unit().linesHeard(),
                port.written(),
                clock.nowMs() - start};
    }

    SimPeer peer;
    QTemporaryDir dir;
};

Run backup(const zsim::UnitState& unit, TransferMode mode, qint64 recoveryMs = 0)
{
    FastBench b(unit, recoveryMs);
    const qint64 start = b.clock.nowMs();
    const JobOutcome outcome =
        runBackup(b.context, {b.dir.path(), false, [](int) { return true; }, 99, mode});
    if (b.link.transferMode() != TransferMode::Paced) {
        return {JobOutcome::failure(FailureKind::BadReply, "the job left its mode on the link"),
                {},
                {},
                {},
                {},
                0};
    }
    return b.finish(outcome, start);
}

// The lines heard, each command once: a command repeated at once is one command asked twice.
QList<QByteArray> withoutRepeats(const QList<QByteArray>& lines)
{
    QList<QByteArray> once;
    for (const QByteArray& line : lines) {
        if (once.isEmpty() || once.last() != line) {
            once.append(line);
        }
    }
    return once;
}

} // namespace

class TestFastBackup : public QObject
{
    Q_OBJECT
private slots:
    void fastBackupWritesThePacedFiles_data();
    void fastBackupWritesThePacedFiles();
    void failedFastBackupLeavesTheLinkPaced();
    void fastRestoreSendsThePacedBytes_data();
    void fastRestoreSendsThePacedBytes();
};

void TestFastBackup::fastBackupWritesThePacedFiles_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<qint64>("recoveryMs");

    QTest::newRow("current unit") << true << qint64(0);
    QTest::newRow("earlier unit") << false << qint64(0);
    // Every fast command right after a reply is dropped and asked for again, paced.
    QTest::newRow("unit that needs 100 ms after a reply") << true << qint64(100);
}

void TestFastBackup::fastBackupWritesThePacedFiles()
{
    QFETCH(bool, current);
    QFETCH(qint64, recoveryMs);

    const zsim::UnitState unit = zsim::UnitState::makeDefault(current, 10);
    const Run paced = backup(unit, TransferMode::Paced);
    const Run fast = backup(unit, TransferMode::Fast, recoveryMs);

    QVERIFY(paced.outcome.succeeded());
    QCOMPARE(fast.outcome.text(), paced.outcome.text());
    QVERIFY(paced.recipeFile.count("\r\n") == 3 + 10);
    QCOMPARE(fast.systemFile, paced.systemFile);
    QCOMPARE(fast.recipeFile, paced.recipeFile);
    QCOMPARE(withoutRepeats(fast.linesHeard), paced.linesHeard);
    if (recoveryMs == 0) {
        QCOMPARE(fast.linesHeard, paced.linesHeard); // nothing asked twice
        // 20 ms to answer, a few characters and the settling gap, against 500 ms a command.
        QVERIFY2(fast.elapsedMs * 5 < paced.elapsedMs,
                 qPrintable(QStringLiteral("fast %1 ms, paced %2 ms")
                                .arg(fast.elapsedMs)
                                .arg(paced.elapsedMs)));
    } else {
        QVERIFY(fast.linesHeard.size() > paced.linesHeard.size());
    }
}

void TestFastBackup::failedFastBackupLeavesTheLinkPaced()
{
    FastBench b(zsim::UnitState::makeDefault(true, 2), 0);
    b.peer.unit().faults().silent = true;
    const JobOutcome outcome = runBackup(
        b.context, {b.dir.path(), true, [](int) { return true; }, 99, TransferMode::Fast});
    QCOMPARE(outcome.text(), QStringLiteral("Error - no response - Backup cancelled"));
    QCOMPARE(b.link.transferMode(), TransferMode::Paced);
    // The identification was asked fast, then once more paced, then as often as ever.
    QCOMPARE(b.peer.unit().linesHeard(), QList<QByteArray>({"*3", "*3"}));
}

void TestFastBackup::fastRestoreSendsThePacedBytes_data()
{
    QTest::addColumn<bool>("earlierFiles"); // converted for a current unit on the way

    QTest::newRow("current files") << false;
    QTest::newRow("earlier files, converted") << true;
}

void TestFastBackup::fastRestoreSendsThePacedBytes()
{
    QFETCH(bool, earlierFiles);

    // The files of a backup of three recipes.
    const Run saved = backup(earlierFiles ? earlierUnit(3) : zsim::UnitState::makeDefault(true, 3),
                             TransferMode::Paced);
    QTemporaryDir files;
    writeFile(files.filePath("System.ZC5"), saved.systemFile);
    writeFile(files.filePath("Recipes.ZC5"), saved.recipeFile);

    QList<Run> runs;
    for (const TransferMode mode : {TransferMode::Paced, TransferMode::Fast}) {
        FastBench b(zsim::UnitState::makeDefault(true, 0), 0);
        const qint64 start = b.clock.nowMs();
        runs.append(b.finish(runRestore(b.context, files.path(), false, mode), start));
        runs.last().systemFile = b.peer.unit().state().toJson(); // what the unit now holds
        QCOMPARE(b.link.transferMode(), TransferMode::Paced);
    }
    const Run& paced = runs[0];
    const Run& fast = runs[1];
    QCOMPARE(paced.outcome.text(), QStringLiteral("Finished"));
    QCOMPARE(fast.outcome.text(), paced.outcome.text());
    QCOMPARE(fast.written, paced.written);
    QCOMPARE(fast.systemFile, paced.systemFile);
    QVERIFY(fast.elapsedMs * 5 < paced.elapsedMs);
}

QTEST_GUILESS_MAIN(TestFastBackup)
#include "tst_fastbackup.moc"
