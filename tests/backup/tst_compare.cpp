// The compare of a unit with its backup, and the restore proven by it, against the in-process
// controller on the virtual clock; the compare table as CSV.

#include "BackupFixtures.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupJob.h"
#include "backup/CompareJob.h"
#include "backup/CompareTable.h"
#include "backup/RestoreRuns.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

using UnitChange = std::function<void(zsim::UnitState&)>;

// A unit on a fake line, and a folder for backup files.
struct UnitBench : TestBench
{
    // The state is taken by value, so the unit can change its own copy while the test keeps the
    // original for its expectations. The port belongs to the base class and exists before the peer
    // is connected to it here.
    explicit UnitBench(zsim::UnitState state) : peer(std::move(state)) { port.setPeer(&peer); }

    // The command lines the unit received, with which a test proves what was asked and what was
    // not.
    QList<QByteArray> heard() { return peer.unit().linesHeard(); }

    SimPeer peer;
};

// Backup files of the unit, written by the backup itself.
void backUp(const zsim::UnitState& unit, const QString& folder, RecipeChoice chosen = all())
{
    // The backup gets a bench of its own, so its commands and status texts never mix with those of
    // the bench under test.
    UnitBench b(unit);
    QVERIFY(runBackup(b.context, {folder, false, std::move(chosen), 99}).succeeded());
}

} // namespace

// Lets a std::function travel through a test data column, which stores its values as QVariant. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(UnitChange)

class TestCompare : public QObject
{
    Q_OBJECT
private slots:
    void unitAgainstItsBackup_data();
    void unitAgainstItsBackup();
    void readsTheUnitAsABackupDoes();
    void selectionLimitsBothSides();
    void earlierFileEqualsTheUnitItWasRestoredInto();
    void unusableFiles_data();
    void unusableFiles();
    void verifiedRestoreFindsTheWriteTheUnitDropped();
    void verifiedRestoreOfAFaithfulUnit();
    void csvBytes();
};

// Each row saves some recipes, changes the unit and lists the report lines expected. The texts
// take the old values from a default state built with the same arguments as the unit in the test,
// so the two makeDefault calls must stay alike.
void TestCompare::unitAgainstItsBackup_data()
{
    QTest::addColumn<QList<int>>("saved");  // the recipes of the backup
    QTest::addColumn<UnitChange>("change"); // what happened to the unit since
    QTest::addColumn<QStringList>("lines"); // the differences
    const QList<int> three{1, 2, 3};
    const zsim::UnitState before = zsim::UnitState::makeDefault(true, 3);
    // Recipe numbers start at 1 and the list at 0: recipe(2, 19) reads recipes[1][19]. Parameter
    // numbers are used as indexes unchanged.
    const auto recipe = [&](int r, int p) { return QString::fromLatin1(before.recipes[r - 1][p]); };
    const auto system = [&](int p) { return QString::fromLatin1(before.system[p]); };

    QTest::newRow("equal") << three << UnitChange([](zsim::UnitState&) {}) << QStringList();
    // recipes[1] is recipe 2, so the expected line names recipe 2.
    QTest::newRow("one recipe value")
        << three << UnitChange([](zsim::UnitState& s) { s.recipes[1][19] = "-1500"; })
        << QStringList{"Recipe 2  Moisture offset  file: " + recipe(2, 19) + "  unit: -1500"};
    QTest::newRow("one system value")
        << three << UnitChange([](zsim::UnitState& s) { s.system[125] = "7"; })
        << QStringList{"System  Gain  file: " + system(125) + "  unit: 7"};
    // A changed password is reported as different, but neither of its values may appear in the
    // text.
    QTest::newRow("password") << three
                              << UnitChange([](zsim::UnitState& s) { s.system[104] = "9999"; })
                              << QStringList{"System  Password  differs"};
    // The backup has recipes 1 and 3; the unit now holds only recipes 1 and 2.
    QTest::newRow("a recipe only in the file, one only in the unit")
        << QList<int>{1, 3} << UnitChange([](zsim::UnitState& s) { s.recipes.removeLast(); })
        << QStringList{"Recipe 2  only in unit", "Recipe 3  only in file"};
    // A trailing ".0" or a leading blank changes the text but not the number, so neither may count
    // as a difference.
    QTest::newRow("numbers as numbers") << three << UnitChange([&](zsim::UnitState& s) {
        s.recipes[0][4] = s.recipes[0][4] + ".0";
        s.system[101] = " " + s.system[101];
    }) << QStringList();
    // It still calls itself current, but its recipes and system end one parameter early.
    QTest::newRow("unit ends before the file")
        << QList<int>{1, 2} << UnitChange([](zsim::UnitState& s) { s.currentGeneration = false; })
        << QStringList{"System  Calibration Type  file: " + system(146) + "  unit: (none)",
                       "Recipe 1  Calibration Type  file: 1  unit: (none)",
                       "Recipe 2  Calibration Type  file: 1  unit: (none)",
                       "Recipe 3  only in unit"};
}

// Runs one row: back up, change, compare, then check the report, the count and the status text
// against the same list of lines.
void TestCompare::unitAgainstItsBackup()
{
    QFETCH(QList<int>, saved);
    QFETCH(UnitChange, change);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    zsim::UnitState unit = zsim::UnitState::makeDefault(true, 3);
    // The backup must come before the change; the other way round, file and unit would agree in
    // every row.
    backUp(unit, dir.path(), only(saved));
    change(unit);

    UnitBench b(unit);
    const CompareResult outcome = runCompare(b.context, {dir.path()});
    // Differences or none, a compare that read both sides succeeds with its values.
    QVERIFY(outcome.succeeded());
    // The pointer refers to the value held by the outcome, so the outcome has to outlive it.
    const Comparison* comparison = outcome.value();
    QVERIFY(comparison);
    // Joined into one text, a mismatch prints the report and not just one entry of it.
    QCOMPARE(differenceLines(*comparison).join("\n"), lines.join("\n"));
    // The wording depends on the count: 0 gives "No differences", 1 the singular, and the four
    // lines of the last row "4 differences".
    const QString summary = lines.isEmpty() ? QStringLiteral("No differences")
                            : lines.size() == 1
                                ? QStringLiteral("1 difference")
                                : QStringLiteral("%1 differences").arg(lines.size());
    QCOMPARE(outcome.text(), summary);
    // A recipe found on one side only counts once, however many values it has: file 1 and 3
    // against unit 1 and 2 makes 2.
    QCOMPARE(comparison->differences(), lines.size());
    QCOMPARE(b.status.text(), summary);
}

// Runs a backup and a compare on two equal units and demands the same commands, reports and log,
// so a change to how one job reads the unit must reach the other as well.
void TestCompare::readsTheUnitAsABackupDoes()
{
    QTemporaryDir dir;
    const zsim::UnitState unit = zsim::UnitState::makeDefault(true, 4);
    UnitBench backup(unit);
    QVERIFY(runBackup(backup.context, {dir.path(), false, all(), 99}).succeeded());
    // Taken before the compare runs, so that the check at the end can show the files unchanged.
    const QByteArray files =
        readFile(dir.filePath("System.ZC5")) + readFile(dir.filePath("Recipes.ZC5"));

    UnitBench compare(unit);
    QVERIFY(runCompare(compare.context, {dir.path()}).succeeded());
    QCOMPARE(compare.heard(), backup.heard());
    QCOMPARE(compare.events.reports, backup.events.reports);
    QCOMPARE(compare.events.log, backup.events.log);
    // The same texts, with "Compare" where the backup says "Backup", then the result.
    QStringList texts = backup.statusLog;
    // Only the completion text differs between the two jobs; the earlier status texts must match
    // word for word.
    texts.replaceInStrings("Backup completed", "Compare completed");
    texts.append("No differences");
    QCOMPARE(compare.statusLog.join("\n"), texts.join("\n"));
    // No file is written.
    QCOMPARE(readFile(dir.filePath("System.ZC5")) + readFile(dir.filePath("Recipes.ZC5")), files);
    // Two files before and two after: the compare leaves no extra file in the backup folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The file holds all five recipes and the unit differs in recipes 2 and 4, but only 1 to 3 are
// chosen. Recipe 4 must then be neither read nor reported, and recipes 4 and 5 must not show up as
// only in the file.
void TestCompare::selectionLimitsBothSides()
{
    QTemporaryDir dir;
    zsim::UnitState unit = zsim::UnitState::makeDefault(true, 5);
    backUp(unit, dir.path());
    unit.recipes[1][5] = "1";
    unit.recipes[3][5] = "1";

    UnitBench b(unit);
    CompareRequest request{dir.path()};
    request.recipesOnly = true;
    request.chosen = only({1, 2, 3});
    const CompareResult outcome = runCompare(b.context, request);
    QVERIFY(outcome.value());
    // The file's value comes from a fresh default state, because the local unit has been changed
    // by now.
    QCOMPARE(differenceLines(*outcome.value()),
             QStringList{"Recipe 2  Cement timeout  file: " +
                         QString::fromLatin1(zsim::UnitState::makeDefault(true, 5).recipes[1][5]) +
                         "  unit: 1"});
    // Commands name the recipe and then the parameter, so this one would be a read from recipe 4.
    QVERIFY(!b.heard().contains("# R 4 4"));
    // Likewise for system value 101, which recipesOnly leaves out.
    QVERIFY(!b.heard().contains("# R 0 101"));
}

// Files of an earlier unit are converted on their way into a current one. The compare has to apply
// the same conversion to the file, or each converted value would look like a difference.
void TestCompare::earlierFileEqualsTheUnitItWasRestoredInto()
{
    QTemporaryDir dir;
    backUp(earlierUnit(2), dir.path());

    // The unit starts with no recipes, so the recipe values checked below can only come from the
    // restore.
    UnitBench b(zsim::UnitState::makeDefault(true, 0));
    QCOMPARE(runRestore(b.context, dir.path(), false).text(), QStringLiteral("Finished"));
    // The unit holds the converted calibration, not the file's numbers.
    QCOMPARE(b.peer.unit().state().recipes[0].value(20), QByteArray("400"));
    // value() gives an empty array past the end of the list, so a recipe that is too short fails
    // the check instead of reading out of bounds.
    QCOMPARE(b.peer.unit().state().recipes[0].value(36), QByteArray("1"));
    const CompareResult outcome = runCompare(b.context, {dir.path()});
    QVERIFY(outcome.value());
    QCOMPARE(differenceLines(*outcome.value()), QStringList());
    QCOMPARE(outcome.text(), QStringLiteral("No differences"));
}

// The unitAsked column tells failures found in the file alone, before anything is sent, from those
// that show only once the unit has identified itself.
void TestCompare::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("recipeFile"); // empty: no such file
    QTest::addColumn<bool>("earlierUnit");
    QTest::addColumn<FailureKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unitAsked");

    const QByteArray current = "Zelto-Control V 5.10\r\nRecipe No.\t\r\n@\r\n1\t5\r\n";
    QTest::newRow("missing") << QByteArray() << false << FailureKind::BadFile
                             << "Backup File not found - please check directory" << false;
    QTest::newRow("no marker") << QByteArray("Zelto-Control V\r\n1\t5\r\n") << false
                               << FailureKind::BadFile
                               << "Error - Recipes.ZC5 has no @ marker - Compare cancelled"
                               << false;
    // 0 lies just below the lowest valid recipe number.
    QTest::newRow("recipe 0") << QByteArray("ZC05\r\n@\r\n0\t5\r\n") << false
                              << FailureKind::BadFile
                              << "Error - recipe number 0 is not from 1 to 99 - Compare cancelled"
                              << false;
    // The file itself is fine; it fails only against this unit, so the unit has to be asked first.
    QTest::newRow("current file, earlier unit")
        << current << true << FailureKind::WrongUnit << "Please Upgrade ZC05 Unit" << true;
    // The fault is the last field, "x", where a number is needed. The kind is BadFile although the
    // unit was asked, so unitAsked does not follow from the kind.
    QTest::newRow("earlier gain no number")
        << QByteArray("ZC05 V4.21\r\n@\r\n1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t50\tx\r\n") << false
        << FailureKind::BadFile
        << "Error - recipe 1 moisture gain or offset is no number - Compare cancelled" << true;
}

void TestCompare::unusableFiles()
{
    QFETCH(QByteArray, recipeFile);
    QFETCH(bool, earlierUnit);
    QFETCH(FailureKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, unitAsked);

    QTemporaryDir dir;
    // An empty column leaves the folder empty, which is the missing file case.
    if (!recipeFile.isEmpty()) {
        writeFile(dir.filePath("Recipes.ZC5"), recipeFile);
    }
    UnitBench b(zsim::UnitState::makeDefault(!earlierUnit, 2));
    CompareRequest request{dir.path()};
    // No System.ZC5 is written here, so the system values are left out and the recipe file alone
    // decides the result.
    request.recipesOnly = true;
    const CompareResult outcome = runCompare(b.context, request);
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.kind(), kind);
    QCOMPARE(outcome.text(), text);
    // A failed compare carries no value, so callers have to test the pointer before using it.
    QVERIFY(!outcome.value());
    // The unit is asked who it is, and nothing more.
    QCOMPARE(b.heard(), unitAsked ? QList<QByteArray>{"*3"} : QList<QByteArray>());
}

// A write that is acknowledged but not stored goes unnoticed by the restore itself, which still
// ends with "Finished". Only reading the unit back brings it to light.
void TestCompare::verifiedRestoreFindsTheWriteTheUnitDropped()
{
    QTemporaryDir dir;
    const zsim::UnitState saved = zsim::UnitState::makeDefault(true, 3);
    backUp(saved, dir.path());

    // A unit with other recipes, more of them, that acknowledges one write without storing it.
    zsim::UnitState other = zsim::UnitState::makeDefault(true, 5);
    // The old value has to differ from the saved one in each recipe, or a dropped write would
    // leave no trace.
    for (auto& recipe : other.recipes) {
        recipe[20] = "777";
    }
    UnitBench b(other);
    // Hits the write of recipe 2, parameter 20, alone. That value stays 777 while the others are
    // replaced, which gives exactly one difference.
    b.peer.unit().faults().at.append({'W', 2, 20, zsim::CommandFault::Unstored});
    const VerifiedRestoreResult outcome =
        runVerifiedRestore(b.context, {dir.path(), true, TransferMode::Fast, false});
    const VerifiedRestore* verified = outcome.value();
    // The comparison is optional inside the value, so both levels are tested before it is read.
    QVERIFY(verified && verified->comparison);
    QCOMPARE(verified->restored.text(), QStringLiteral("Finished"));
    QCOMPARE(differenceLines(*verified->comparison),
             QStringList{"Recipe 2  Moisture gain  file: " +
                         QString::fromLatin1(saved.recipes[1][20]) + "  unit: 777"});
    QCOMPARE(outcome.text(), QStringLiteral("1 difference"));
    // Recipes 4 and 5 are only in the unit: not read, and no difference.
    QVERIFY(!b.heard().contains("# R 4 4"));
    // The fast mode was for this run only; the link must be back to paced afterwards.
    QCOMPARE(b.link.transferMode(), TransferMode::Paced);
}

// Covers the good case and the order of the two halves, then a restore that fails, after which no
// compare may start.
void TestCompare::verifiedRestoreOfAFaithfulUnit()
{
    QTemporaryDir dir;
    backUp(zsim::UnitState::makeDefault(true, 3), dir.path());
    UnitBench b(zsim::UnitState::makeDefault(true, 0));
    bool comparing = false;
    const VerifiedRestoreResult outcome =
        runVerifiedRestore(b.context, {dir.path(), false, TransferMode::Paced, false}, [&] {
            // The callback runs between the halves, while the status still shows the end of the
            // restore. A mismatch returns from the lambda before the flag is set, so the check of
            // the flag fails as well.
            QCOMPARE(b.status.text(), QStringLiteral("Finished"));
            comparing = true;
        });
    QVERIFY(comparing);
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.text(), QStringLiteral("No differences"));
    const VerifiedRestore* verified = outcome.value();
    QVERIFY(verified && verified->restored.succeeded() && verified->comparison);
    // "No differences" would also be true of a compare that read nothing, so at least 46 system
    // values and 25 for each of 3 recipes, 121 in all, must be there.
    QVERIFY(verified->comparison->values.size() >= 46 + 3 * 25);

    // A restore that does not finish is not compared.
    UnitBench silent(zsim::UnitState::makeDefault(true, 0));
    // With a unit that never answers, the restore fails, the callback stays uncalled and the
    // result has no value.
    silent.peer.unit().faults().silent = true;
    comparing = false;
    const VerifiedRestoreResult failed = runVerifiedRestore(
        silent.context, {dir.path(), false, TransferMode::Paced, false}, [&] { comparing = true; });
    QCOMPARE(failed.text(), QStringLiteral("Comms error - please check"));
    QCOMPARE(failed.kind(), FailureKind::NoAnswer);
    QVERIFY(!comparing);
    QVERIFY(!failed.value());
}

void TestCompare::csvBytes()
{
    Comparison c;
    // Recipe 0 stands for the system values. The last two flags say that the values differ and
    // that they must be hidden; a missing optional means that side has no value.
    c.values = {
        {ComparedValue::Value, 0, "Water mode", "2", "2", false, false},
        {ComparedValue::Value, 0, "Password", "1234", "9999", true, true},
        {ComparedValue::Value, 1, "Calc. %", "1,5", "say \"hi\"", true, false},
        {ComparedValue::Value, 1, "Moisture offset", "-2000", "=1+2", true, false},
        {ComparedValue::Value, 1, "Calibration Type", "1", std::nullopt, true, false},
        {ComparedValue::OnlyInFile, 7, {}, std::nullopt, std::nullopt, true, false},
    };
    // A field with a comma or a quote is put in quotes, and quotes inside it are doubled. "=1+2"
    // gets a leading apostrophe so that a spreadsheet does not run it as a formula, while -2000
    // stays a plain number. Hidden values are masked on both sides, a value the unit lacks reads
    // (none), and equal values leave the last column empty.
    QCOMPARE(compareCsv(c), QByteArray("Recipe,Parameter,File,Unit,Differs\r\n"
                                       "System,Water mode,2,2,\r\n"
                                       "System,Password,(hidden),(hidden),yes\r\n"
                                       "1,Calc. %,\"1,5\",\"say \"\"hi\"\"\",yes\r\n"
                                       "1,Moisture offset,-2000,'=1+2,yes\r\n"
                                       "1,Calibration Type,1,(none),yes\r\n"
                                       "7,only in file,,,yes\r\n"));
}

QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
