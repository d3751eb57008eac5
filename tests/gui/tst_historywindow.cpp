// "Backup History..." and "Back up the unit before a restore" of the window, on the fake port
// and the virtual clock.

#include "SimPeer.h"
#include "WhyNot.h"
#include "WindowBench.h"

#include "app/IniFile.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "gui/CompareTableModel.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The window on a unit of three recipes. The backup page's folder holds the unit's current
// pair and three entries, listed newest first:
//   row 1  2026-12-12 10:00:00  before restore  Recipes.ZC5 only
//   row 2  2026-12-11 10:00:00  incomplete      System.ZC5 only
//   row 3  2026-12-10 10:00:00  replaced        both files
// Each entry's files were read from the unit holding OldRecipeValue and OldSystemValue.
struct HistoryBench : WindowBench
{
    // Both old values must differ from the ones the default unit holds, or the comparisons would
    // find no differences and a restore would leave no trace.
    static constexpr char OldRecipeValue[] = "555";
    static constexpr char OldSystemValue[] = "11";

    // Makes two backups that differ in one recipe value and one system value. It plants the old
    // values, backs up into a temporary folder, puts the unit's own values back and backs up again
    // into the page's folder. The config has to be written before startUp(), and the window has to
    // be up before backUp(), which runs a real job on it.
    explicit HistoryBench(const QByteArray& config = "[Settings]\r\nPort=1\r\n")
        : peer(zsim::UnitState::makeDefault(true, 3))
    {
        port.setPeer(&peer);
        writeFile("config.ini", config);
        QVERIFY(startUp());
        QVERIFY(window.backupRestoreJobs->folders().setPath(backups.path()));

        zsim::UnitState& unit = peer.unit().state();
        // Kept so that the unit can be put back below, and so that the tests can tell a restored
        // unit from an untouched one.
        recipeValue = unit.recipes[0][20];
        systemValue = unit.system[117];
        unit.recipes[0][20] = OldRecipeValue;
        unit.system[117] = OldSystemValue;
        // Lives until the constructor ends, which is long enough: addEntry() copies the files out
        // of it.
        QTemporaryDir old;
        QVERIFY(backUp(old.path()));
        unit.recipes[0][20] = recipeValue;
        unit.system[117] = systemValue;
        QVERIFY(backUp(backups.path()));

        // The days rise from 10 to 12 while the list shows the newest first, so the entry added
        // first ends in row 3 and the last one in row 1. Row 0 is the current pair.
        addEntry(old.path(), HistoryKind::Replaced, 10, {"System.ZC5", "Recipes.ZC5"});
        addEntry(old.path(), HistoryKind::Incomplete, 11, {"System.ZC5"});
        addEntry(old.path(), HistoryKind::BeforeRestore, 12, {"Recipes.ZC5"});
    }

    // Runs the real backup job into dir and waits for its outcome. No outcome at all counts as a
    // failure, just like one that did not succeed.
    bool backUp(const QString& dir)
    {
        const std::optional<JobOutcome> outcome = runJob(JobKind::Backup, [dir](JobContext& ctx) {
            return runBackup(ctx, {dir, false, [](int) { return true; }});
        });
        return outcome && outcome->succeeded();
    }
    // Builds one history entry by hand: a folder for the given day at 10:00, copies of the named
    // files, and the entry file that describes them. Leaving a name out of files gives an entry
    // that holds only part of a backup.
    void addEntry(const QString& from, HistoryKind kind, int day, const QStringList& files)
    {
        const QDateTime time(QDate(2026, 12, day), QTime(10, 0));
        const Result<QString> made = createEntryFolder(backups.path(), time);
        QVERIFY2(made, qPrintable(whyNot(made)));
        for (const QString& name : files) {
            QVERIFY(QFile::copy(QDir(from).filePath(name), QDir(*made).filePath(name)));
        }
        // Describes the copies, so they must be in place by now. It yields a whole entry, which is
        // why path, kind and time are set afterwards; set earlier, they would be overwritten.
        HistoryEntry entry = describeBackupFiles(*made);
        entry.path = *made;
        entry.kind = kind;
        entry.time = time;
        QVERIFY(writeEntryFile(entry));
    }
    BackupHistoryDialog* openHistory()
    {
        window.historyJobs->historyAction->trigger();
        return window.historyJobs->historyDialog();
    }
    // QTableWidget::item() gives null for a cell that was never filled, so row and column must
    // name a filled one.
    QString cell(BackupHistoryDialog* dialog, int row, int column)
    {
        return dialog->historyTable->item(row, column)->text();
    }
    // Counts the entries on disk without the current pair: 3 on a new bench, where the table has 4
    // rows.
    int entries() { return int(readHistory(backups.path()).size()); }
    // How often the unit was asked for recipe 1's first parameter, as a backup or a snapshot asks.
    qsizetype firstRecipeReads() { return peer.unit().linesHeard().count("# R 1 4"); }

    SimPeer peer;
    QTemporaryDir backups;
    QByteArray recipeValue;
    QByteArray systemValue;
};

} // namespace

// Every test builds its own HistoryBench, so rows, entry counts and unit values start out the same
// each time. Slots ending in _data supply the rows for the slot of the same name without that
// ending.
class TestHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void listsTheCurrentBackupAndEachKind();
    void restoreWritesTheFilesTheBackupHolds_data();
    void restoreWritesTheFilesTheBackupHolds();
    void compareFillsTheTable_data();
    void compareFillsTheTable();
    void restoreIsOffWhileAJobRuns();
    void openFolderShowsTheSelectedBackup();
    void snapshotSettingIsSavedAndUsed();
};

void TestHistoryWindow::listsTheCurrentBackupAndEachKind()
{
    HistoryBench b;
    BackupHistoryDialog* dialog = b.openHistory();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->historyTable->rowCount(), 4);
    QCOMPARE(dialog->historyTable->horizontalHeaderItem(0)->text(), QStringLiteral("Date"));
    // Read from the backup files instead of written out here, so the expected rows follow whatever
    // the simulated unit reports.
    const QString unit = describeBackupFiles(b.backups.path()).unit;
    QVERIFY(!unit.isEmpty());

    // Row 0 has three cells, not four: its date is left out because it is not fixed by the bench,
    // and only its format is checked after the loop. The incomplete entry ends in an empty cell,
    // as it has no recipe file to take a range from.
    const QStringList expected{
        "current|" + unit + "|1-3",
        "2026-12-12 10:00:00|before restore|" + unit + "|1-3",
        "2026-12-11 10:00:00|incomplete|" + unit + "|",
        "2026-12-10 10:00:00|replaced|" + unit + "|1-3",
    };
    for (int row = 0; row < 4; ++row) {
        QStringList cells;
        // Starts at column 1 for the current pair, to match the expected row without a date.
        for (int column = row == 0 ? 1 : 0; column < 4; ++column) {
            cells << b.cell(dialog, row, column);
        }
        QCOMPARE(cells.join('|'), expected[row]);
    }
    QVERIFY(QDateTime::fromString(b.cell(dialog, 0, 0), "yyyy-MM-dd HH:mm:ss").isValid());

    // A backup without Recipes.ZC5 is not restored from here.
    const QList<bool> restorable{true, true, false, true};
    for (int row = 0; row < 4; ++row) {
        dialog->selectRows({row});
        QCOMPARE(dialog->restoreButton->isEnabled(), restorable[row]);
    }
}

void TestHistoryWindow::restoreWritesTheFilesTheBackupHolds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("pageRecipesOnly");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("systemRestored");
    QTest::addColumn<bool>("recipesRestored");

    // Whatever the page's option: both files of a full entry, the recipes of the other.
    QTest::newRow("full entry") << 3 << true << true << true << true;
    QTest::newRow("recipes-only entry") << 1 << false << true << false << true;
    QTest::newRow("question declined") << 3 << false << false << false << false;
}

void TestHistoryWindow::restoreWritesTheFilesTheBackupHolds()
{
    QFETCH(int, row);
    QFETCH(bool, pageRecipesOnly);
    QFETCH(bool, answer);
    QFETCH(bool, systemRestored);
    QFETCH(bool, recipesRestored);

    HistoryBench b;
    b.window.backupRestore->OptionRecipe->setChecked(pageRecipesOnly);
    b.window.backupRestore->OptionFull->setChecked(!pageRecipesOnly);
    BackupHistoryDialog* dialog = b.openHistory();
    dialog->selectRows({row});
    // Read before the restore, because the list gains a row afterwards and the same row number may
    // then mean another backup.
    const QString entryTime = b.cell(dialog, row, 0);
    const QString entryKind = b.cell(dialog, row, 1);
    // Has to be set before the click, which brings up the question.
    b.prompts.confirmAnswers = {answer};
    dialog->restoreButton->click();
    QVERIFY(b.settle());

    QCOMPARE(b.prompts.questions.size(), 1);
    // The question names what the backup holds, not what ends up written. In the declined case
    // systemRestored is false, yet row 3 holds both files, so the text still says "System and
    // recipe parameters".
    const QString what =
        systemRestored || row == 3 ? "System and recipe parameters" : "Recipe parameters";
    QCOMPARE(b.prompts.questions.first(),
             QStringLiteral("%1 of the %2 backup of %3 will be written into the unit.\r"
                            "Press OK to restore or\rCancel to leave the unit as it is")
                 .arg(what, entryKind, entryTime));
    const zsim::UnitState& unit = b.peer.unit().state();
    QCOMPARE(unit.recipes[0][20],
             recipesRestored ? QByteArray(HistoryBench::OldRecipeValue) : b.recipeValue);
    QCOMPARE(unit.system[117],
             systemRestored ? QByteArray(HistoryBench::OldSystemValue) : b.systemValue);
    const QList<QByteArray> writes = b.peer.writesHeard();
    // Looks at the commands as well as the values: a system write that repeats the present value
    // would leave the unit's state unchanged and pass the comparison above.
    const bool systemWritten = std::any_of(
        writes.begin(), writes.end(), [](const QByteArray& w) { return w.startsWith("# W 0 "); });
    QCOMPARE(systemWritten, systemRestored);
    if (answer) {
        QCOMPARE(b.status.text(), QStringLiteral("Finished"));
        // The unit as it was before is kept, and the list shows it at once.
        QCOMPARE(b.entries(), 4);
        QCOMPARE(dialog->historyTable->rowCount(), 5);
        QCOMPARE(b.cell(dialog, 1, 1), QStringLiteral("before restore"));
    } else {
        // Declining must stop everything: nothing is written and no snapshot is added to the three
        // entries.
        QVERIFY(writes.isEmpty());
        QCOMPARE(b.entries(), 3);
    }
}

void TestHistoryWindow::compareFillsTheTable_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("heading"); // "#n" for the entry of row n; empty: no result
    QTest::addColumn<int>("differences");
    QTest::addColumn<QString>("message");

    // The replaced entry against the current files: the recipe value and the system value.
    QTest::newRow("one entry with the current files")
        << QList<int>{3} << "A: #3\nB: current" << 2 << "";
    QTest::newRow("the current files and an entry")
        << QList<int>{0, 3} << "A: #3\nB: current" << 2 << "";
    // Recipes only, since one side holds no System.ZC5: the same recipes.
    QTest::newRow("two entries") << QList<int>{1, 3} << "A: #3\nB: #1" << 0 << "";
    QTest::newRow("an entry without recipes")
        << QList<int>{2, 3} << "" << 0 << "Cannot read %1/Recipes.ZC5";
}

void TestHistoryWindow::compareFillsTheTable()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, heading);
    QFETCH(int, differences);
    QFETCH(QString, message);

    HistoryBench b;
    BackupHistoryDialog* dialog = b.openHistory();
    // Nothing is selected in a newly opened history, and there is nothing to compare until a row
    // is.
    QVERIFY(!dialog->compareButton->isEnabled());
    dialog->selectRows(rows);
    QVERIFY(dialog->compareButton->isEnabled());
    // Taken just before the click, since the backups made by the bench have already left many
    // lines in the log.
    const qsizetype heard = b.peer.unit().linesHeard().size();
    dialog->compareButton->click();
    QCOMPARE(b.peer.unit().linesHeard().size(), heard); // offline

    CompareDialog* result = b.window.historyJobs->compareDialog();
    if (heading.isEmpty()) {
        QVERIFY(!result);
        // The message names the folder of row 2, the entry without Recipes.ZC5, in the platform's
        // own path style.
        QCOMPARE(b.prompts.messages.last(),
                 message.arg(QDir::toNativeSeparators(dialog->backups().at(2).entry.path)));
        return;
    }
    QVERIFY(result && result->isVisible());
    // Turns "#3" into the entry's name and kind, which are known only once the bench exists. Row 0
    // is skipped because the data spells it "current".
    for (int row = 1; row < 4; ++row) {
        const ListedBackup& listed = dialog->backups().at(row);
        heading.replace(QStringLiteral("#%1").arg(row),
                        QStringLiteral("%1 (%2)").arg(listed.entry.name(), listed.kindText()));
    }
    const QString summary = differences == 0 ? QStringLiteral("No differences")
                                             : QStringLiteral("%1 differences").arg(differences);
    QCOMPARE(result->summaryLabel->text(), heading + "\n" + summary);
    const CompareTableModel& model = result->model();
    QCOMPARE(model.rowCount(), differences);
    QCOMPARE(model.comparison().differences(), differences);
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A"));
    // System differences come before recipe ones, so the recipe value is in the last row: index 1
    // when there are 2 differences. Column 2 holds side A, the old value, and column 3 side B.
    // Without differences the index would be -1.
    if (differences > 0) {
        QCOMPARE(model.data(model.index(differences - 1, 2), Qt::DisplayRole).toByteArray(),
                 QByteArray(HistoryBench::OldRecipeValue));
        QCOMPARE(model.data(model.index(differences - 1, 3), Qt::DisplayRole).toByteArray(),
                 b.recipeValue);
    }
}

void TestHistoryWindow::restoreIsOffWhileAJobRuns()
{
    HistoryBench b;
    BackupHistoryDialog* dialog = b.openHistory();
    dialog->selectRows({3});
    QVERIFY(dialog->restoreButton->isEnabled());
    // Comparing and opening the folder start no job.
    QList<bool> enabledDuring;
    // The states are only collected inside the job and compared after it: QCOMPARE leaves with a
    // bare return on failure, which does not fit a function that returns a JobOutcome.
    b.runJob(JobKind::Backup, [&](JobContext&) {
        enabledDuring = {dialog->restoreButton->isEnabled(), dialog->compareButton->isEnabled(),
                         dialog->openFolderButton->isEnabled(),
                         b.window.historyJobs->historyAction->isEnabled()};
        return JobOutcome::success("Finished");
    });
    QCOMPARE(enabledDuring, (QList<bool>{false, true, true, true}));
    dialog->selectRows({3});
    QVERIFY(dialog->restoreButton->isEnabled());

    // A history opened during a job starts with its restore off.
    bool checked = false;
    b.runJob(JobKind::Backup, [&](JobContext&) {
        BackupHistoryDialog* during = b.openHistory();
        during->selectRows({3});
        checked = !during->restoreButton->isEnabled();
        return JobOutcome::success("Finished");
    });
    QVERIFY(checked);
}

void TestHistoryWindow::openFolderShowsTheSelectedBackup()
{
    HistoryBench b;
    QList<QUrl> opened;
    // Replaces the call that would show a folder on the desktop with one that records the URL and
    // reports success.
    b.window.historyJobs->openFolder = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    BackupHistoryDialog* dialog = b.openHistory();
    // With no row selected the button opens the backup folder itself; with one row, the folder of
    // that entry. Two rows name no single folder, so the button goes off.
    dialog->openFolderButton->click();
    dialog->selectRows({2});
    dialog->openFolderButton->click();
    dialog->selectRows({1, 2});
    QVERIFY(!dialog->openFolderButton->isEnabled());
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(b.backups.path()),
                                  QUrl::fromLocalFile(dialog->backups().at(2).entry.path)}));
}

void TestHistoryWindow::snapshotSettingIsSavedAndUsed()
{
    {
        HistoryBench b;
        QAction* snapshot = b.window.MnuSnapshotBeforeRestore;
        // The default config has no SnapshotBeforeRestore key, so this shows that the setting is
        // on unless the file says otherwise.
        QVERIFY(snapshot->isChecked());
        snapshot->trigger();
        QVERIFY(!snapshot->isChecked());
        QCOMPARE(ReadIniValue("Settings", "SnapshotBeforeRestore", b.run.ConfigPath),
                 QStringLiteral("0"));
        // A restore without a snapshot reads nothing from the unit before it writes.
        b.window.backupRestore->OptionRecipe->setChecked(true);
        // The bench's own backups have already read this parameter, so only the change from here
        // on counts.
        const qsizetype reads = b.firstRecipeReads();
        b.window.backupRestore->CmdRestore->click();
        QVERIFY(b.settle());
        QCOMPARE(b.status.text(), QStringLiteral("Finished"));
        QCOMPARE(b.entries(), 3);
        QCOMPARE(b.firstRecipeReads(), reads);

        snapshot->trigger();
        QVERIFY(snapshot->isChecked());
        // Switching back on removes the key instead of writing 1, which leaves the file byte for
        // byte as it began.
        QCOMPARE(readFile(b.run.ConfigPath), QByteArray("[Settings]\r\nPort=1\r\n"));
        b.window.backupRestore->CmdRestore->click();
        QVERIFY(b.settle());
        QCOMPARE(b.status.text(), QStringLiteral("Finished"));
        QCOMPARE(b.entries(), 4);
        // Exactly one more read: the snapshot asks for the parameter once, and the restore itself
        // does not.
        QCOMPARE(b.firstRecipeReads(), reads + 1);
    }
    // The other direction: a 0 already in the file must be taken up at startup. The block above
    // has ended, so the first bench and its window are gone.
    HistoryBench off("[Settings]\r\nPort=1\r\nSnapshotBeforeRestore=0\r\n");
    QVERIFY(!off.window.MnuSnapshotBeforeRestore->isChecked());
    QVERIFY(!off.window.snapshotBeforeRestore());
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
