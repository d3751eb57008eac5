// The snapshot before a restore, against the in-process unit on the virtual clock: the "before
// restore" entry holds what the unit held where the restore writes, restoring it brings that
// back, and a snapshot that cannot be taken or saved lets the restore write nothing.

#include "BackupFixtures.h"
#include "FileSizeLimit.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/RestoreJob.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

const QDateTime Stamp(QDate(2026, 12, 15), QTime(14, 3, 53));
const QString SnapshotFailed =
    QStringLiteral("Error - could not back up the unit first - Restore cancelled");

struct UnitBench : TestBench
{
    explicit UnitBench(zsim::UnitState state) : peer(std::move(state))
    {
        port.setPeer(&peer);
        context.wallClock = [] { return Stamp; };
    }
    const zsim::UnitState& state() { return peer.unit().state(); }

    SimPeer peer;
};

void backUp(const zsim::UnitState& unit, const QString& folder, RecipeChoice chosen = all(),
            bool recipesOnly = false)
{
    UnitBench b(unit);
    QVERIFY(runBackup(b.context, {folder, recipesOnly, std::move(chosen), 99}).succeeded());
}

// The backup restored: three recipes and system values that the unit does not hold.
zsim::UnitState restoredUnit()
{
    zsim::UnitState s = zsim::UnitState::makeDefault(true, 3);
    s.system[125] = "7";
    for (auto& recipe : s.recipes) {
        recipe[5] = "1";
    }
    return s;
}

// Each stage once, in the order they were shown.
QStringList stagesShown(const QList<JobProgress>& reports)
{
    QStringList stages;
    for (const JobProgress& p : reports) {
        if (stages.isEmpty() || stages.last() != p.stage) {
            stages.append(p.stage);
        }
    }
    return stages;
}

QStringList entryNames(const QString& folder)
{
    return QDir(QDir(folder).filePath(HistoryFolderName))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestRestoreSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void snapshotHoldsWhatTheRestoreOverwrites_data();
    void snapshotHoldsWhatTheRestoreOverwrites();
    void failedSnapshotWritesNothing_data();
    void failedSnapshotWritesNothing();
    void closingMidSnapshotLeavesNoEntry();
    void nothingToOverwriteTakesNoSnapshot_data();
    void nothingToOverwriteTakesNoSnapshot();
    void snapshotFollowsTheRestoresIdentification_data();
    void snapshotFollowsTheRestoresIdentification();
    void unitThatRefusesTheFileIsNotRead_data();
    void unitThatRefusesTheFileIsNotRead();
};

void TestRestoreSnapshot::snapshotHoldsWhatTheRestoreOverwrites_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<QStringList>("stages");
    QTest::newRow("full") << false
                          << QStringList{"Snapshot: System parameters", "Snapshot: Recipes",
                                         "System parameters", "Recipes"};
    QTest::newRow("recipes only") << true << QStringList{"Snapshot: Recipes", "Recipes"};
}

void TestRestoreSnapshot::snapshotHoldsWhatTheRestoreOverwrites()
{
    QFETCH(bool, recipesOnly);
    QFETCH(QStringList, stages);
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path(), all(), recipesOnly);
    // The unit has two of the file's three recipes, and its own values.
    const zsim::UnitState before = zsim::UnitState::makeDefault(true, 2);
    QTemporaryDir direct;
    backUp(before, direct.path(), all(), recipesOnly);

    UnitBench b(before);
    const JobOutcome restored = runRestore(b.context, {dir.path(), recipesOnly});
    QCOMPARE(restored.text(), QStringLiteral("Finished"));
    QCOMPARE(b.state().recipes.size(), 3);
    QCOMPARE(b.state().recipes[0][5], QByteArray("1"));

    // The entry is what a backup of the unit made just before would have been, byte for byte.
    const QList<HistoryEntry> history = readHistory(dir.path());
    QCOMPARE(history.size(), 1);
    const HistoryEntry& entry = history.first();
    QCOMPARE(entry.kind, HistoryKind::BeforeRestore);
    QCOMPARE(entry.recipes, QStringLiteral("1-2"));
    QCOMPARE(readFile(QDir(entry.path).filePath("Recipes.ZC5")),
             readFile(direct.filePath("Recipes.ZC5")));
    QCOMPARE(QFile::exists(QDir(entry.path).filePath("System.ZC5")), !recipesOnly);
    if (!recipesOnly) {
        QCOMPARE(readFile(QDir(entry.path).filePath("System.ZC5")),
                 readFile(direct.filePath("System.ZC5")));
    }

    // Both stages on one count that only rises and ends at its total.
    QCOMPARE(stagesShown(b.events.reports), stages);
    qint64 done = 0;
    for (const JobProgress& p : b.events.reports) {
        QVERIFY(p.done >= done && p.done <= p.total);
        done = p.done;
    }
    QCOMPARE(b.events.reports.last().done, b.events.reports.last().total);

    // Restoring the entry brings every value back; recipe 3, new to the unit, stays. Its own
    // snapshot goes into the backup folder's history, not below the entry.
    QVERIFY(runRestore(b.context, {entry.path, recipesOnly}).succeeded());
    QCOMPARE(b.state().recipes.mid(0, 2), before.recipes);
    QCOMPARE(b.state().recipes.size(), 3);
    if (!recipesOnly) {
        QCOMPARE(b.state().system, before.system);
    }
    QCOMPARE(readHistory(dir.path()).size(), 2);
    QVERIFY(!QFileInfo::exists(QDir(entry.path).filePath(HistoryFolderName)));
}

void TestRestoreSnapshot::failedSnapshotWritesNothing_data()
{
    QTest::addColumn<std::function<void(UnitBench&, const QString&)>>("arrange");
    QTest::addColumn<FailureKind>("kind");
    using Arrange = std::function<void(UnitBench&, const QString&)>;
    // Root writes into any folder, so a file where History/ belongs stands for a folder that
    // takes no entry.
    QTest::newRow("history cannot be created") << Arrange([](UnitBench&, const QString& dir) {
        writeFile(QDir(dir).filePath(HistoryFolderName), "a file");
    }) << FailureKind::DiskWrite;
    QTest::newRow("unit silent") << Arrange([](UnitBench& b, const QString&) {
        b.peer.unit().faults().silent = true;
    }) << FailureKind::NoAnswer;
    QTest::newRow("unit busy in the recipe run") << Arrange([](UnitBench& b, const QString&) {
        b.peer.unit().faults().at.append({'R', 2, 5, zsim::CommandFault::Busy});
    }) << FailureKind::Refused;
}

void TestRestoreSnapshot::failedSnapshotWritesNothing()
{
    QFETCH(std::function<void(UnitBench&, const QString&)>, arrange);
    QFETCH(FailureKind, kind);
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path());
    const QByteArray recipes = readFile(dir.filePath("Recipes.ZC5"));
    UnitBench b(zsim::UnitState::makeDefault(true, 2));
    arrange(b, dir.path());

    const JobOutcome outcome = runRestore(b.context, {dir.path()});
    QCOMPARE(outcome.text(), SnapshotFailed);
    QCOMPARE(outcome.kind(), kind);
    QCOMPARE(b.status.text(), SnapshotFailed);
    QVERIFY(b.peer.writesHeard().isEmpty());
    QVERIFY(!b.events.dotsRunning);
    // No half entry is left, and the backup restored from is as it was.
    QVERIFY(readHistory(dir.path()).isEmpty());
    QCOMPARE(entryNames(dir.path()), QStringList());
    QCOMPARE(readFile(dir.filePath("Recipes.ZC5")), recipes);
}

void TestRestoreSnapshot::closingMidSnapshotLeavesNoEntry()
{
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path());
    UnitBench b(zsim::UnitState::makeDefault(true, 2));
    b.clock.setPumpHook([&] {
        if (b.peer.unit().linesHeard().contains("# R 2 4")) {
            b.clock.requestShutdown();
        }
    });
    QVERIFY_THROWS_EXCEPTION(JobInterrupted, runRestore(b.context, {dir.path()}));
    QVERIFY(b.peer.writesHeard().isEmpty());
    QCOMPARE(entryNames(dir.path()), QStringList());
}

void TestRestoreSnapshot::nothingToOverwriteTakesNoSnapshot_data()
{
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<QByteArray>("recipeFile");
    QTest::addColumn<QString>("text");
    const QByteArray noRecipes = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n"
                                 "labels\t\r\n@\r\n";
    QTest::newRow("snapshot off") << false << QByteArray() << "Finished";
    QTest::newRow("a file without recipes") << true << noRecipes << "Finished";
    QTest::newRow("a file without its marker")
        << true << QByteArray("no marker\r\n")
        << "Error - Recipes.ZC5 has no @ marker - Restore cancelled";
}

void TestRestoreSnapshot::nothingToOverwriteTakesNoSnapshot()
{
    QFETCH(bool, snapshot);
    QFETCH(QByteArray, recipeFile);
    QFETCH(QString, text);
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path());
    if (!recipeFile.isNull()) {
        writeFile(dir.filePath("Recipes.ZC5"), recipeFile);
    }
    UnitBench b(zsim::UnitState::makeDefault(true, 2));
    RestoreRequest request{dir.path(), true};
    request.snapshot = snapshot;
    QCOMPARE(runRestore(b.context, request).text(), text);
    QVERIFY(!QFileInfo::exists(dir.filePath(HistoryFolderName)));
    // No read went out before the writes.
    QVERIFY(!b.peer.unit().linesHeard().contains("# R 1 4"));
}

void TestRestoreSnapshot::snapshotFollowsTheRestoresIdentification_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<QByteArray>("firstRead");
    QTest::newRow("full") << false << QByteArray("# R 0 101");
    QTest::newRow("recipes only") << true << QByteArray("# R 1 4");
}

// The restore's own "*3" identifies the unit for the snapshot too: its reads follow at once,
// and the writes after them.
void TestRestoreSnapshot::snapshotFollowsTheRestoresIdentification()
{
    QFETCH(bool, recipesOnly);
    QFETCH(QByteArray, firstRead);
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path(), all(), recipesOnly);
    UnitBench b(zsim::UnitState::makeDefault(true, 2));
    QVERIFY(runRestore(b.context, {dir.path(), recipesOnly}).succeeded());

    const QList<QByteArray> heard = b.peer.unit().linesHeard();
    const qsizetype firstWrite = heard.indexOf(b.peer.writesHeard().first());
    QCOMPARE(heard.mid(0, 2), QList<QByteArray>({"*3", firstRead}));
    QCOMPARE(heard.mid(0, firstWrite).count("*3"), 1);
    QCOMPARE(readHistory(dir.path()).size(), 1);
}

void TestRestoreSnapshot::unitThatRefusesTheFileIsNotRead_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<TransferMode>("mode");
    QTest::newRow("full, paced") << false << TransferMode::Paced;
    QTest::newRow("full, fast") << false << TransferMode::Fast;
    QTest::newRow("recipes only, fast") << true << TransferMode::Fast;
}

// A current backup and an earlier-generation unit: the unit identifies itself, the restore
// refuses, and that is all it sends. Nothing was overwritten, so nothing was read before.
void TestRestoreSnapshot::unitThatRefusesTheFileIsNotRead()
{
    QFETCH(bool, recipesOnly);
    QFETCH(TransferMode, mode);
    QTemporaryDir dir;
    backUp(restoredUnit(), dir.path(), all(), recipesOnly);
    UnitBench b(zsim::UnitState::makeDefault(false, 2));
    RestoreRequest request{dir.path(), recipesOnly};
    request.mode = mode;

    const qint64 start = b.clock.nowMs();
    const JobOutcome outcome = runRestore(b.context, request);
    QCOMPARE(outcome.text(), QStringLiteral("Please Upgrade ZC05 Unit"));
    QCOMPARE(outcome.kind(), FailureKind::WrongUnit);
    QCOMPARE(b.peer.unit().linesHeard(), QList<QByteArray>({"*3"}));
    QVERIFY2(b.clock.nowMs() - start < 1000, qPrintable(QString::number(b.clock.nowMs() - start)));
    QVERIFY(!QFileInfo::exists(dir.filePath(HistoryFolderName)));
}

QTEST_GUILESS_MAIN(TestRestoreSnapshot)
#include "tst_restoresnapshot.moc"
