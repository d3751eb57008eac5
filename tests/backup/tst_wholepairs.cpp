// A backup replaces the pair only as a whole, on the virtual clock: a run that fails, is
// stopped or cannot replace its targets leaves the earlier files byte for byte and keeps what
// it read as an incomplete history entry; a replacement killed between any two of its steps is
// finished or undone by the next job; replaced pairs are kept; the folder's lock.

#include "BackupFixtures.h"
#include "FileSizeLimit.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"
#include "WhyNot.h"

#include "backup/BackupFolderLock.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/BackupJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Four different texts, so that reading a file back tells which pair it belongs to and whether it
// moved. They are no real backups: the checks compare bytes only.
const QByteArray EarlierSystem = "earlier system\r\n";
const QByteArray EarlierRecipes = "earlier recipes\r\n";
const QByteArray NewSystem = "new system\r\n";
const QByteArray NewRecipes = "new recipes\r\n";

// A unit of three recipes on the virtual clock, with a temporary folder to back up into. A test
// may set faults on the peer, hooks on the clock or files in the folder before it calls backup().
struct PairBench : TestBench
{
    PairBench() : peer(zsim::UnitState::makeDefault(true, 3))
    {
        port.setPeer(&peer);
        folder = dir.path();
        // A header of a known length.
        context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
        // The locale is fixed along with the time because the file's head holds both as text. The
        // size limit of the disk-full row counts on the head having the same length on every
        // machine.
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    void writeEarlierPair(bool withSystem = true)
    {
        if (withSystem) {
            writeFile(path("System.ZC5"), EarlierSystem);
        }
        writeFile(path("Recipes.ZC5"), EarlierRecipes);
    }
    // Runs a whole backup job, from the unit's identification to the replaced pair. The limit of 3
    // matches the unit's three recipes. The hook is asked before each step of the replacement; an
    // empty one lets every step go.
    JobOutcome backup(bool recipesOnly, StepHook hook = {})
    {
        BackupRequest request{folder, recipesOnly, all(), 3};
        request.replaceSteps = std::move(hook);
        return runBackup(context, request);
    }
    // Runs fn once the unit has heard `lines` command lines, during the job's waits.
    void whenHeard(int lines, std::function<void()> fn)
    {
        // The count may pass `lines` between two calls of the hook, hence >= and not ==. done
        // lives in the mutable lambda and is set before fn runs, so fn runs once even if it makes
        // the clock pump again.
        clock.setPumpHook([this, lines, fn, done = false]() mutable {
            if (!done && peer.unit().linesHeard().size() >= lines) {
                done = true;
                fn();
            }
        });
    }
    // The files a job leaves beside the pair: none once it has ended.
    QStringList leftovers() const
    {
        // The names start with a dot, so without QDir::Hidden the list would be empty on Unix and
        // the checks would pass whatever was left behind. The lock file matches neither pattern.
        return QDir(folder).entryList({".*.new", JournalFileName},
                                      QDir::Files | QDir::Hidden | QDir::System);
    }

    SimPeer peer;
    QTemporaryDir dir;
    QString folder;
};

QByteArray contentOf(const HistoryEntry& entry, const QString& name)
{
    return readFile(QDir(entry.path).filePath(name));
}

} // namespace

class TestWholePairs : public QObject
{
    Q_OBJECT
private slots:
    void failureKeepsTheEarlierPair_data();
    void failureKeepsTheEarlierPair();
    void replacementStoppedOrFailedAtEachStep_data();
    void replacementStoppedOrFailedAtEachStep();
    void secondBackupKeepsTheFirstPair_data();
    void secondBackupKeepsTheFirstPair();
    void entryFolderLeftWithoutEntryFile();
    void folderInUse();
};

// Each row names a fault, which the test turns into a setting of the unit, a size limit or a hook.
// keptRecipes counts whole recipes only: a fault in recipe 2 leaves "1", though part of recipe 2
// was read.
void TestWholePairs::failureKeepsTheEarlierPair_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<QStringList>("keptFiles"); // of the incomplete entry; none: no entry
    QTest::addColumn<QString>("keptRecipes");

    const QStringList both{"System.ZC5", "Recipes.ZC5"};
    // The unit never answers, so nothing was read and there is nothing to keep: the one row
    // without an entry.
    QTest::newRow("identification of the system run")
        << "silent" << false << "Error - no response - Backup cancelled" << QStringList{} << "";
    // The system run has ended by then, but its file does not replace the earlier one alone. It
    // goes into the incomplete entry.
    QTest::newRow("identification of the recipe run")
        << "busy ident" << false << "Error - controller busy - Backup cancelled"
        << QStringList{"System.ZC5"} << "";
    QTest::newRow("system run") << "R 0 120" << false << "Error - parameter 120 - Backup cancelled"
                                << QStringList{"System.ZC5"} << "";
    QTest::newRow("recipe run") << "R 2 5" << false
                                << "Error - recipe 2 parameter 5 - Backup cancelled" << both << "1";
    QTest::newRow("disk full") << "disk full" << true
                               << "Error writing Recipes.ZC5 - Backup cancelled"
                               << QStringList{"Recipes.ZC5"} << "1";
    // All three recipes were read and only the replacement fails, so the entry holds both files
    // complete and is still marked incomplete.
    QTest::newRow("target not replaceable")
        << "replace" << false << "Error replacing System.ZC5 - Backup cancelled" << both << "1-3";
    // An interrupted job writes no error, so the status still shows the progress text of the
    // recipe it was reading.
    QTest::newRow("cancelled by the program's end")
        << "shutdown" << false << "Recipe 2" << both << "1";
}

// Sets up the one fault the row names, runs the backup over an earlier pair, then checks the same
// things for every row: the earlier files are unchanged, no working file is left, and what was
// read is in the history.
void TestWholePairs::failureKeepsTheEarlierPair()
{
    QFETCH(QString, fault);
    QFETCH(bool, recipesOnly);
    QFETCH(QString, finalStatus);
    QFETCH(QStringList, keptFiles);
    QFETCH(QString, keptRecipes);

    PairBench b;
    b.writeEarlierPair();
    zsim::Faults& faults = b.peer.unit().faults();
    StepHook hook;
    // Optional, so that the limit is in force only for the disk-full row and can be lifted before
    // the checks.
    std::optional<FileSizeLimit> diskFull;
    if (fault == "silent") {
        faults.silent = true;
    } else if (fault == "busy ident") {
        // A full backup identifies the unit twice, once for each run. Busy from the second time on
        // lets the system run through and stops the recipe run at its start.
        faults.busyIdentFrom = 2;
    } else if (fault == "R 0 120") {
        faults.at.append({'R', 0, 120, zsim::CommandFault::Silent});
    } else if (fault == "R 2 5") {
        faults.at.append({'R', 2, 5, zsim::CommandFault::Busy});
    } else if (fault == "disk full") {
        // Room for the head and recipe 1, not a byte more.
        diskFull.emplace(519);
    } else if (fault == "replace") {
        // Step 3 is the first of the two moves, that of System.ZC5, after the entry folder and the
        // journal. That is why the message names System.ZC5.
        hook = [](int step) { return step == 3 ? StepFate::Fail : StepFate::Go; };
    } else if (fault == "shutdown") {
        // 74 lines: identification and 46 system reads, the second identification, 25 reads of
        // recipe 1 and the first read of recipe 2. The end comes with recipe 1 whole and recipe 2
        // begun.
        b.whenHeard(1 + 46 + 1 + 25 + 1, [&] { b.clock.requestShutdown(); });
    }
    bool interrupted = false;
    try {
        const JobOutcome outcome = b.backup(recipesOnly, hook);
        QVERIFY(!outcome.succeeded());
    } catch (const JobInterrupted&) {
        // A shutdown leaves the job as an exception and not as a failed outcome. The comparison
        // below makes sure that this row throws and no other does.
        interrupted = true;
    }
    diskFull.reset();

    QCOMPARE(interrupted, fault == "shutdown");
    QVERIFY(b.status.text().startsWith(finalStatus));
    QCOMPARE(readFile(b.path("System.ZC5")), EarlierSystem);
    QCOMPARE(readFile(b.path("Recipes.ZC5")), EarlierRecipes);
    QCOMPARE(b.leftovers(), QStringList());
    const QList<HistoryEntry> history = readHistory(b.folder);
    QCOMPARE(history.size(), keptFiles.isEmpty() ? 0 : 1);
    if (keptFiles.isEmpty()) {
        return;
    }
    const HistoryEntry& kept = history.first();
    QCOMPARE(kept.kind, HistoryKind::Incomplete);
    QCOMPARE(kept.files, keptFiles);
    QCOMPARE(kept.recipes, keptRecipes);
    QCOMPARE(kept.unit, QStringLiteral("Zelto-Control V 5.10"));
    for (const QString& name : keptFiles) {
        // Even a file cut short, such as System.ZC5 ended at parameter 120, has its head, from
        // which the entry can name the unit.
        QVERIFY(contentOf(kept, name).startsWith("Zelto-Control V 5.10"));
    }
}

void TestWholePairs::replacementStoppedOrFailedAtEachStep_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fate"); // StepFate at that step

    // A full pair takes 8 steps: entry folder, journal, two moves, entry.ini, two renames,
    // the journal's removal; "Recipes Only" takes 6. The step after the last is never asked.
    for (const auto& [recipesOnly, steps] : {std::pair{false, 8}, std::pair{true, 6}}) {
        // The extra row, step 9 of 8 or 7 of 6, stops nowhere and so covers a run that completes.
        // With the failing rows this gives 17 cases for a full pair and 13 for "Recipes Only",
        // which has one move and one rename less.
        for (int step = 1; step <= steps + 1; ++step) {
            QTest::addRow("%s, killed before step %d", recipesOnly ? "recipes" : "full", step)
                << recipesOnly << step << int(StepFate::Stop);
        }
        for (int step = 1; step <= steps; ++step) {
            QTest::addRow("%s, step %d fails", recipesOnly ? "recipes" : "full", step)
                << recipesOnly << step << int(StepFate::Fail);
        }
    }
}

// Works on plain files without a unit: lays out an earlier pair and new files under their working
// names, stops or fails the replacement at one step, then lets settleLockedFolder put the folder
// in order and checks what is there.
void TestWholePairs::replacementStoppedOrFailedAtEachStep()
{
    QFETCH(bool, recipesOnly);
    QFETCH(int, step);
    QFETCH(int, fate);

    QTemporaryDir dir;
    const QString folder = dir.path();
    const auto path = [&](const QString& name) { return QDir(folder).filePath(name); };
    // Written for "Recipes Only" too, where it must stay as it is through every step.
    writeFile(path("System.ZC5"), EarlierSystem);
    writeFile(path("Recipes.ZC5"), EarlierRecipes);
    QStringList names{"Recipes.ZC5"};
    if (!recipesOnly) {
        names.prepend("System.ZC5");
        writeFile(path(".System.ZC5.new"), NewSystem);
    }
    writeFile(path(".Recipes.ZC5.new"), NewRecipes);

    int asked = 0;
    const Result<ReplacementEnd> r = replaceBackupFiles(folder, names, [&](int k) {
        asked = k;
        return k == step ? StepFate(fate) : StepFate::Go;
    });
    // The hook notes the last step asked for. Stopped before step 3, asked is 3 and 3 < 3 is
    // false; in the extra row of a full pair asked ends at 8 and 8 < 9 is true.
    const bool completed = asked < step;
    QCOMPARE(r && *r == ReplacementEnd::Replaced, completed);
    if (StepFate(fate) == StepFate::Fail) {
        // A failed step, unlike a kill, is undone within the same call, even when it is the last
        // one, the journal's removal. The new files are back under their working names, so
        // settling then treats them as any unfinished run's.
        QVERIFY(!r);
        QCOMPARE(r.kind(), FailureKind::DiskWrite);
        QStringList failures; // one names the file that could not be replaced
        for (const QString& name : names) {
            failures << QStringLiteral("Error replacing %1 - Backup cancelled").arg(name);
        }
        QVERIFY2(failures.contains(r.text()), qPrintable(r.text()));
        QCOMPARE(readFile(path("Recipes.ZC5")), EarlierRecipes);
        QCOMPARE(readFile(path(".Recipes.ZC5.new")), NewRecipes);
        QVERIFY(!QFile::exists(path(JournalFileName)));
        QVERIFY(readHistory(folder).isEmpty());
    }
    // The next job puts the folder in order.
    const Result<void> settled = settleLockedFolder(folder);
    QVERIFY2(settled, qPrintable(whyNot(settled)));

    QVERIFY(!QFile::exists(path(JournalFileName)));
    QVERIFY(!QFile::exists(path(".System.ZC5.new")));
    QVERIFY(!QFile::exists(path(".Recipes.ZC5.new")));
    // One whole pair in the folder: all earlier or all new, never mixed.
    const bool isNew = readFile(path("Recipes.ZC5")) == NewRecipes;
    // A file that is neither text makes isNew false and fails here, so a damaged file does not
    // pass as an earlier one.
    QCOMPARE(readFile(path("Recipes.ZC5")), isNew ? NewRecipes : EarlierRecipes);
    QCOMPARE(readFile(path("System.ZC5")), isNew && !recipesOnly ? NewSystem : EarlierSystem);
    // Once the journal is written, a killed run is finished.
    const bool journalWritten = StepFate(fate) == StepFate::Stop && step > 2;
    // Killed before step 2, there is no journal and the earlier pair stays; killed before step 3,
    // the journal is there and settling carries the replacement to its end. Failing rows are left
    // out because they were already undone.
    QCOMPARE(isNew, completed || journalWritten);

    // Nothing is lost: the pair not in the folder is a history entry, and every entry is whole.
    const QList<HistoryEntry> history = readHistory(folder);
    // Compares the folders on disk with the entries that can be read, so a folder left half filled
    // would show as a difference.
    QCOMPARE(QDir(historyDir(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
             history.size());
    QCOMPARE(history.size(), 1);
    const HistoryEntry& entry = history.first();
    QCOMPARE(entry.kind, isNew ? HistoryKind::Replaced : HistoryKind::Incomplete);
    QCOMPARE(entry.files, names);
    // The entry holds the opposite of what the folder holds: the earlier files after a
    // replacement, the new ones if it did not come about.
    QCOMPARE(contentOf(entry, "Recipes.ZC5"), isNew ? EarlierRecipes : NewRecipes);
    if (!recipesOnly) {
        QCOMPARE(contentOf(entry, "System.ZC5"), isNew ? EarlierSystem : NewSystem);
    }
}

void TestWholePairs::secondBackupKeepsTheFirstPair_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::newRow("full") << false;
    QTest::newRow("Recipes Only") << true;
}

void TestWholePairs::secondBackupKeepsTheFirstPair()
{
    QFETCH(bool, recipesOnly);

    PairBench b;
    QVERIFY(b.backup(false).succeeded());
    const QByteArray firstSystem = readFile(b.path("System.ZC5"));
    const QByteArray firstRecipes = readFile(b.path("Recipes.ZC5"));
    // The entry is named by the time the first pair was written.
    const QDateTime written(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (const char* name : {"System.ZC5", "Recipes.ZC5"}) {
        QFile f(b.path(name));
        // ReadWrite keeps the content; WriteOnly alone would empty the file. The file must be open
        // for its time to be set.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Changes one value of the second recipe, so that the second backup differs from the first and
    // the two can be told apart.
    b.peer.unit().state().recipes[1][19] = "1234";
    QVERIFY(b.backup(recipesOnly).succeeded());
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));

    const QList<HistoryEntry> history = readHistory(b.folder);
    QCOMPARE(history.size(), 1);
    const HistoryEntry& entry = history.first();
    // The bench's clock stands at 15 December, so this name can only come from the files' own
    // modification time.
    QCOMPARE(entry.name(), QStringLiteral("2026-03-04 05.06.07"));
    QCOMPARE(entry.kind, HistoryKind::Replaced);
    QCOMPARE(entry.time, written);
    QCOMPARE(entry.recipes, QStringLiteral("1-3"));
    QCOMPARE(contentOf(entry, "Recipes.ZC5"), firstRecipes);
    QVERIFY(readFile(b.path("Recipes.ZC5")).contains("\t1234"));
    if (recipesOnly) {
        QCOMPARE(entry.files, QStringList{"Recipes.ZC5"});
        // "Recipes Only" neither moves nor rewrites System.ZC5, so the entry holds one file and
        // the folder keeps the first run's.
        QCOMPARE(readFile(b.path("System.ZC5")), firstSystem);
    } else {
        // The inner parentheses keep the macro from taking the comma in the list as one between
        // its arguments.
        QCOMPARE(entry.files, (QStringList{"System.ZC5", "Recipes.ZC5"}));
        QCOMPARE(contentOf(entry, "System.ZC5"), firstSystem);
    }
    QCOMPARE(b.leftovers(), QStringList());
}

void TestWholePairs::entryFolderLeftWithoutEntryFile()
{
    // A run killed while it filled an entry: an empty one goes, one with files is marked.
    QTemporaryDir dir;
    const QString history = QDir(dir.path()).filePath("History");
    QVERIFY(QDir().mkpath(history + "/2026-01-01 00.00.00"));
    writeFile(history + "/2026-01-02 00.00.00/Recipes.ZC5", NewRecipes);
    // No backup file is in this folder, so it is neither removed as empty nor listed as an entry.
    writeFile(history + "/2026-01-03 00.00.00/notes.txt", "the user's own");

    const Result<void> settled = settleLockedFolder(dir.path());
    QVERIFY2(settled, qPrintable(whyNot(settled)));
    QVERIFY(!QFileInfo::exists(history + "/2026-01-01 00.00.00"));
    QVERIFY(QFileInfo::exists(history + "/2026-01-03 00.00.00/notes.txt"));
    const QList<HistoryEntry> entries = readHistory(dir.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, HistoryKind::Incomplete);
    QCOMPARE(entries.first().files, QStringList{"Recipes.ZC5"});
    // The folder with the user's notes stays without an entry file, and must not make the next job
    // settle again.
    QVERIFY(!folderNeedsSettling(dir.path()));
}

void TestWholePairs::folderInUse()
{
    PairBench b;
    b.writeEarlierPair();
    writeFile(b.path(".Recipes.ZC5.new"), NewRecipes); // the other program's run
    // A second QLockFile on the same path is refused even within one process, so the test can play
    // the other program itself. The holder expected below is therefore this very process.
    QLockFile other(b.path(FolderLockFileName));
    QVERIFY(other.tryLock(0));

    const QString holder = QStringLiteral("%1 (process %2 on %3)")
                               .arg(QCoreApplication::applicationName())
                               .arg(QCoreApplication::applicationPid())
                               .arg(QSysInfo::machineHostName());
    const JobOutcome refused = b.backup(false);
    QVERIFY(!refused.succeeded());
    QCOMPARE(refused.kind(), FailureKind::InUse);
    QCOMPARE(b.status.text(),
             QStringLiteral("Error - folder in use by %1 - Backup cancelled").arg(holder));
    // The lock is taken before the unit is addressed: a refused backup sends nothing.
    QVERIFY(b.peer.unit().linesHeard().isEmpty());
    // The caller's word for the job ends the message, here "Restore cancelled".
    const Result<void> settled = settleBackupFolder(b.folder, QStringLiteral("Restore"));
    QVERIFY(!settled);
    QCOMPARE(settled.kind(), FailureKind::InUse);
    QCOMPARE(settled.text(),
             QStringLiteral("Error - folder in use by %1 - Restore cancelled").arg(holder));
    // Nothing of the other program's run was touched.
    QCOMPARE(readFile(b.path(".Recipes.ZC5.new")), NewRecipes);

    other.unlock();
    // With the lock free, the same backup first settles the leftover file into an incomplete
    // entry, then replaces the earlier pair, which becomes the second entry.
    QVERIFY(b.backup(false).succeeded());
    QCOMPARE(readHistory(b.folder).size(), 2); // the other run's leftover, the earlier pair
}

// Creates a QCoreApplication, which supplies the application name that folderInUse expects in the
// message.
QTEST_GUILESS_MAIN(TestWholePairs)
#include "tst_wholepairs.moc"
