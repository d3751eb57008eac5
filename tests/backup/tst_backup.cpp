// The backup runs against the in-process controller, on the virtual clock.

#include "BackupFixtures.h"
#include "FileSizeLimit.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/RecipeSelection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace zcv;
using namespace zcv::test;

namespace {

// Restated here so that a change to the utility's table shows up as a failure.
const QList<int> RecipeNumbers{4,  5,  6,  7,  8,  13, 14, 15, 17, 19, 20, 23, 24,
                               25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
// 26 labels, the recipe number's and one for each of the 25 parameters. Each ends with a TAB, the
// last one too, although the recipe lines below them have no TAB at their end.
const QByteArray RecipeLabels25 =
    "Recipe No.\tFirst Mix Time\tCement timeout\tPre-wet water\tMoisture target\tPreset final\t"
    "Final mix time\tPlus tolerance\tMinus tolerance\tRecipe gain\tMoisture offset\tMoisture gain\t"
    "Control method\tDry weight\tCalc. %\tCalibration water\tWater limit\tWater trim\tBatch "
    "counter\t"
    "Pre-wet delay\tPre-wet target\tPre-wet mode\tCement weight\tTemperature\tTemperature coeff.\t"
    "Calibration Type\t\r\n";
// One label for each of the parameters 101 to 146. An earlier unit lacks the last, so its test
// removes "Calibration Type" from both label lines.
const QByteArray SystemLabels46 =
    "Water mode\tMeter flow\tMeter timeout\tPassword\tLanguage\tBusy mode\tPre-wet water\t"
    "First mix time\tCement timeout\tMoisture target\tPreset final\tFinal mix time\t"
    "Control method\tPlus tolerance\tRecipe gain\tMinus tolerance\tMoisture offset\tMoisture gain\t"
    "Dry weight\tCalc. %\tCalibration water\tWater limit\tWater trim\tBatch counter\tGain\t"
    "Upper control threshold\tLower control threshold\tValve On/Off time\tFine valve tolerance\t"
    "In-flight\tAveraging time\tSamples\tPre-wet delay\tPre-wet target\tPre-wet mode\t"
    "Max. recipes\tAccess mode\tMix extension\tCycle loops\tCement weight\tAddress\tTemperature\t"
    "Temperature coeff.\tValve - Pre-wet\tValve - Final-wet\tCalibration Type\t\r\n";

// 2026-12-15 14:03:53 in the United States English formats.
const QByteArray DateTimeTail = "12/15/26      2:03:53 PM\r\n";

// Builds the line expected for recipe r from the unit's own state. The TAB goes before each value,
// so none follows the last one. A count of 24 leaves out parameter 36, which an earlier unit does
// not have.
QByteArray recipeLine(const zsim::UnitState& s, int r, int count)
{
    QByteArray line = QByteArray::number(r);
    for (int i = 0; i < count; ++i) {
        // Recipes are numbered from 1, the list from 0.
        line += '\t' + s.recipes[r - 1].value(RecipeNumbers[i]);
    }
    return line + "\r\n";
}

// Here the TAB follows each value, so the line ends in TAB and CR LF, unlike a recipe line. `last`
// lets a test expect a run that broke off: 119 gives the 19 values of 101 to 119.
QByteArray systemLine(const zsim::UnitState& s, int last)
{
    QByteArray line;
    for (int p = 101; p <= last; ++p) {
        line += s.system.value(p) + '\t';
    }
    return line + "\r\n";
}

// Where the one incomplete entry that a failed backup in folder left holds the file name.
QString keptFile(const QString& folder, const QString& name)
{
    const QList<HistoryEntry> history = readHistory(folder);
    // Exactly one entry, and an incomplete one, is accepted. Otherwise the name is empty, so a
    // test does not go on with some other backup from the history.
    if (history.size() != 1 || history.first().kind != HistoryKind::Incomplete) {
        return {};
    }
    return QDir(history.first().path).filePath(name);
}

// A bench with a controller of the given generation holding `recipes` recipes.
struct BackupBench : TestBench
{
    explicit BackupBench(bool current = true, int recipes = 10)
        : peer(zsim::UnitState::makeDefault(current, recipes))
    {
        port.setPeer(&peer);
        // The heads of the backup files carry date and time in the locale's format. Both are fixed
        // here, or the byte-for-byte comparisons would depend on the day and on the tester's
        // computer.
        context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    const zsim::UnitState& unit() { return peer.unit().state(); }
    // Runs to its end before it returns, so a chosen function may refer to the caller's local
    // variables. The limit of 99 covers every recipe number there is.
    JobOutcome backup(bool recipesOnly, RecipeChoice chosen, qint16 recipeLimit = 99)
    {
        return runBackup(context, {dir.path(), recipesOnly, std::move(chosen), recipeLimit});
    }
    // Every line the unit has received since the bench was made, identification requests included;
    // a second backup on the same bench adds to it.
    QList<QByteArray> commandsHeard() { return peer.unit().linesHeard(); }

    SimPeer peer;
    QTemporaryDir dir;
};

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void currentUnitFilesByteForByte();
    void earlierUnitFiles();
    void endOfRecipesEndsTheRun();
    void progressCountsReads_data();
    void progressCountsReads();
    void earlierBackupTellsTheLikelyTotal_data();
    void earlierBackupTellsTheLikelyTotal();
    void failingRecipeReadKeepsEarlierRecipes();
    void failingSystemReadStopsTheFullBackup();
    void silentUnit();
    void busyIdentification_data();
    void busyIdentification();
    void fileThatCannotBeCreated();
    void fileThatCannotBeWritten();
    void selectionRule_data();
    void selectionRule();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void recipeLimit_data();
    void recipeLimit();
};

void TestBackup::currentUnitFilesByteForByte()
{
    BackupBench b;
    // The gap at recipe 2 shows that an unchosen recipe is skipped and does not end the run.
    const JobOutcome outcome = b.backup(false, only({1, 3, 4}));

    const QByteArray header = "Zelto-Control V 5.10        " + DateTimeTail;
    QCOMPARE(readFile(b.dir.filePath("System.ZC5")),
             header + SystemLabels46 + "@\r\n" + systemLine(b.unit(), 146));
    QCOMPARE(readFile(b.dir.filePath("Recipes.ZC5")),
             header + RecipeLabels25 + "@\r\n" + recipeLine(b.unit(), 1, 25) +
                 recipeLine(b.unit(), 3, 25) + recipeLine(b.unit(), 4, 25));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.text(), QStringLiteral("Finished"));
    QVERIFY(b.statusLog.contains("Parameter 146"));
    // The run steps through the numbers up to the limit of 99 even though nothing after recipe 4
    // is chosen. The unit has only 10 recipes, but it is never asked for the 11th, so nothing ends
    // the run early.
    QVERIFY(b.statusLog.contains("Recipe 99"));
    QVERIFY(!b.events.dotsRunning);
    // Together with the line above: the dots did run and were stopped again. A run that never
    // started them would pass the first check alone.
    QVERIFY(b.events.log.contains("dots on"));
    // 46 system reads at 500 ms each is the least a system backup can take.
    QVERIFY(b.commandsHeard().contains("# R 0 146"));
    // Parameter 4 is the first one read of a recipe, so its absence means that recipe 2 was not
    // asked for at all.
    QVERIFY(!b.commandsHeard().contains("# R 2 4"));
}

void TestBackup::earlierUnitFiles()
{
    BackupBench b(false);
    b.backup(false, only({1, 2}), 2);

    const QByteArray header = "ZC05 V4.21    " + DateTimeTail;
    QByteArray labels24 = RecipeLabels25;
    // An earlier unit has no such parameter, so the label must go together with its value, or the
    // columns would no longer match.
    labels24.replace("Calibration Type\t", "");
    QByteArray labels45 = SystemLabels46;
    labels45.replace("Calibration Type\t", "");
    QCOMPARE(readFile(b.dir.filePath("Recipes.ZC5")), header + labels24 + "@\r\n" +
                                                          recipeLine(b.unit(), 1, 24) +
                                                          recipeLine(b.unit(), 2, 24));
    // The unit answers "?12" for 146: 45 values, each followed by TAB.
    QCOMPARE(readFile(b.dir.filePath("System.ZC5")),
             header + labels45 + "@\r\n" + systemLine(b.unit(), 145));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
}

void TestBackup::endOfRecipesEndsTheRun()
{
    BackupBench b(true, 10);
    b.backup(true, all());

    const QByteArray file = readFile(b.dir.filePath("Recipes.ZC5"));
    QVERIFY(file.endsWith(recipeLine(b.unit(), 10, 25)));
    // Three lines stand before the recipes: the head, the labels and the "@". With the 10 recipes
    // that makes 13 line ends, so no line was begun for recipe 11.
    QCOMPARE(file.count("\r\n"), 3 + 10);
    QVERIFY(!QFile::exists(b.dir.filePath("System.ZC5")));
    const qsizetype completed = b.statusLog.indexOf("Backup completed");
    // Fails when the text is missing, as indexOf() then gives -1, and also makes sure that there
    // is an entry before it to look at.
    QVERIFY(completed > 0);
    // The status names a recipe before its first read, so "Recipe 11" appears although the unit
    // then says there is none.
    QCOMPARE(b.statusLog.at(completed - 1), QStringLiteral("Recipe 11"));
    QCOMPARE(b.statusLog.last(), QStringLiteral("Finished"));
    QVERIFY(!b.commandsHeard().contains("# R 11 5")); // nothing asked after the "?11"
}

void TestBackup::progressCountsReads_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("recipes");
    QTest::addColumn<int>("reads"); // what the unit is asked for, "*3" aside
    QTest::addColumn<int>("planned");

    // "?11" at the first read of recipe 4 of "All": 46 + 3 x 25 + 1 reads instead of the
    // 46 + 99 x 25 planned.
    QTest::newRow("recipes end early") << true << 3 << 46 + 3 * 25 + 1 << 46 + 99 * 25;
    // An earlier unit answers "?12" for system 146 and for each recipe's 25th parameter.
    QTest::newRow("parameters end early") << false << 99 << 46 + 99 * 25 << 46 + 99 * 25;
}

void TestBackup::progressCountsReads()
{
    QFETCH(bool, current);
    QFETCH(int, recipes);
    QFETCH(int, reads);
    QFETCH(int, planned);

    BackupBench b(current, recipes);
    QVERIFY(b.backup(false, all()).succeeded());

    // A reference to the bench's own list, read only after the run has ended.
    const QList<JobProgress>& reports = b.events.reports;
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first().done, 0);
    QCOMPARE(reports.first().total, planned);
    // Before the first read only the plan is known, and the unit may hold fewer recipes than that.
    QVERIFY(reports.first().totalIsUpperBound);
    // The work done must not go back, the total must not grow, and done must not pass the total,
    // or the bar would jump. The total can only shrink here because the folder holds no earlier
    // backup; with one, it may rise again to the plan.
    for (qsizetype i = 1; i < reports.size(); ++i) {
        QVERIFY(reports[i].done >= reports[i - 1].done);
        QVERIFY(reports[i].total <= reports[i - 1].total);
        QVERIFY(reports[i].done <= reports[i].total);
    }
    // At the end the total has come down to what was really read. With 3 recipes that is 46 + 75 +
    // 1 = 122 of the 2521 planned, the last one being the refused read of recipe 4.
    QCOMPARE(reports.last().done, reads);
    QCOMPARE(reports.last().total, reads);
    QVERIFY(!reports.last().totalIsUpperBound);
    // Each line the unit heard, apart from the identification requests, must have been counted
    // once. A refused read counts as well, since it takes its time like any other.
    QCOMPARE(b.commandsHeard().size() - b.commandsHeard().count("*3"), reads);
    QCOMPARE(reports.first().stage, QStringLiteral("System parameters"));
    QCOMPARE(reports.last().stage, QStringLiteral("Recipes"));
}

void TestBackup::earlierBackupTellsTheLikelyTotal_data()
{
    QTest::addColumn<int>("earlierRecipes"); // 0: no earlier Recipes.ZC5
    QTest::addColumn<bool>("earlierOfThisUnit");
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<int>("likely"); // the total once the unit has answered; 0: none
    QTest::addColumn<bool>("fallsBack");

    // The unit holds 3 recipes; "?11" at the first read of recipe 4 ends the run.
    QTest::newRow("earlier file of this unit") << 3 << true << false << 46 + 3 * 25 + 1 << false;
    // 75 reads for three recipes and the one that is refused make 76; the 46 system reads fall
    // away.
    QTest::newRow("recipes only") << 3 << true << true << 3 * 25 + 1 << false;
    // The earlier file speaks for 46 + 50 + 1 = 97 reads, but the unit needs 122, so the estimate
    // runs out before the work does.
    QTest::newRow("the unit holds more now") << 2 << true << false << 46 + 2 * 25 + 1 << true;
    // The earlier file comes from a unit of the other generation. Its recipe count says nothing
    // about this unit and must be ignored.
    QTest::newRow("earlier file of another unit") << 3 << false << false << 0 << false;
    QTest::newRow("no earlier file") << 0 << true << false << 0 << false;
}

void TestBackup::earlierBackupTellsTheLikelyTotal()
{
    QFETCH(int, earlierRecipes);
    QFETCH(bool, earlierOfThisUnit);
    QFETCH(bool, recipesOnly);
    QFETCH(int, likely);
    QFETCH(bool, fallsBack);

    BackupBench b(true, 3);
    if (earlierRecipes > 0) {
        // The earlier file is made by a real backup from a second bench, so its head and lines are
        // what the program itself writes. It is copied out before that bench and its folder go at
        // the end of the block.
        BackupBench earlier(earlierOfThisUnit, earlierRecipes);
        QVERIFY(earlier.backup(true, all()).succeeded());
        writeFile(b.dir.filePath("Recipes.ZC5"), readFile(earlier.dir.filePath("Recipes.ZC5")));
    }
    QVERIFY(b.backup(recipesOnly, all()).succeeded());

    const int planned = (recipesOnly ? 0 : 46) + 99 * 25;
    const int reads = (recipesOnly ? 0 : 46) + 3 * 25 + 1;
    const QList<JobProgress>& reports = b.events.reports;
    QCOMPARE(reports.first().total, planned);
    QVERIFY(reports.first().totalIsUpperBound);
    // From the first read on, the time left is "about" the likely total, or "up to" the plan.
    const auto firstRead = std::find_if(reports.begin(), reports.end(),
                                        [](const JobProgress& p) { return p.done == 1; });
    // Guards the two lines below, which look into the report found.
    QVERIFY(firstRead != reports.end());
    // The likely total is used only once the unit has answered, since its identification has to
    // match the earlier file's; the first report therefore still shows the plan.
    QCOMPARE(firstRead->total, likely > 0 ? likely : planned);
    QCOMPARE(firstRead->totalIsUpperBound, likely == 0);
    // Past the likely total only the plan is known again, until the unit's last recipe.
    const auto pastLikely = std::find_if(reports.begin(), reports.end(), [&](const JobProgress& p) {
        // Both ends are left out: at the likely total the estimate still holds, and at the last
        // read the true total is known. For an earlier file of 2 recipes this covers 98 to 121;
        // when likely and reads are equal nothing matches.
        return likely > 0 && p.done > likely && p.done < reads;
    });
    QCOMPARE(pastLikely != reports.end(), fallsBack);
    if (fallsBack) {
        // After the 97th read the total goes from 97 back to 2521 and is an upper bound again, as
        // nobody knows how many recipes follow.
        QCOMPARE(pastLikely->total, planned);
        QVERIFY(pastLikely->totalIsUpperBound);
    }
    QCOMPARE(reports.last().done, reads);
    QCOMPARE(reports.last().total, reads);
    QVERIFY(!reports.last().totalIsUpperBound);
}

void TestBackup::failingRecipeReadKeepsEarlierRecipes()
{
    BackupBench b;
    // The unit answers everything but parameter 19 of recipe 3, which is in the middle of that
    // recipe's line.
    b.peer.unit().faults().at.append({'R', 3, 19, zsim::CommandFault::Busy});
    const JobOutcome outcome = b.backup(true, all(), 5);

    // What was read stays, as an incomplete entry; the folder gets no half file.
    QVERIFY(!QFile::exists(b.dir.filePath("Recipes.ZC5")));
    const QByteArray file = readFile(keptFile(b.dir.path(), "Recipes.ZC5"));
    // Recipe 3 had given its first values before the failure, yet no part of its line is in the
    // file: a recipe is kept whole or not at all.
    QVERIFY(file.endsWith("@\r\n" + recipeLine(b.unit(), 1, 25) + recipeLine(b.unit(), 2, 25)));
    QCOMPARE(b.status.text(), QStringLiteral("Error - recipe 3 parameter 19 - Backup cancelled"));
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.text(), b.status.text());
    QVERIFY(!b.events.dotsRunning);
    // The failure ends the run: neither the rest of recipe 3 nor recipe 4 is asked for.
    QCOMPARE(b.commandsHeard().last(), QByteArray("# R 3 19"));
}

void TestBackup::failingSystemReadStopsTheFullBackup()
{
    BackupBench b;
    b.peer.unit().faults().at.append({'R', 0, 120, zsim::CommandFault::Silent});
    QVERIFY(!b.backup(false, all()).succeeded());

    QVERIFY(!QFile::exists(b.dir.filePath("System.ZC5")));
    // Unlike a recipe, the single line of system values is kept as far as it got, with 101 to 119
    // and a proper line end.
    QVERIFY(readFile(keptFile(b.dir.path(), "System.ZC5"))
                .endsWith("@\r\n" + systemLine(b.unit(), 119)));
    QCOMPARE(b.status.text(), QStringLiteral("Error - parameter 120 - Backup cancelled"));
    // The system parameters come first in a full backup, so their failure means that the recipes
    // are never begun.
    QVERIFY(!QFile::exists(b.dir.filePath("Recipes.ZC5")));
    QCOMPARE(b.commandsHeard().last(), QByteArray("# R 0 120"));
}

void TestBackup::silentUnit()
{
    // A unit that does not answer "*3" at all is not there: the run cannot start, and the
    // earlier backup stays as it was (a file that did not exist is not left behind).
    BackupBench b;
    b.peer.unit().faults().silent = true;
    // Only the system file exists beforehand. That way the first run shows that an old file
    // survives, and the second that no new one appears.
    QFile earlier(b.dir.filePath("System.ZC5"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier backup\r\n");
    earlier.close();
    QVERIFY(!b.backup(false, only({2, 5})).succeeded());

    QCOMPARE(readFile(b.dir.filePath("System.ZC5")), QByteArray("earlier backup\r\n"));
    QCOMPARE(b.status.text(), QStringLiteral("Error - no response - Backup cancelled"));

    // The same bench again, for recipes alone: this path has its own start and must give the same
    // message.
    QVERIFY(!b.backup(true, only({2, 5})).succeeded());
    QVERIFY(!QFile::exists(b.dir.filePath("Recipes.ZC5")));
    QCOMPARE(b.status.text(), QStringLiteral("Error - no response - Backup cancelled"));
    QVERIFY(!b.events.dotsRunning);
    // Only identification requests went out.
    QCOMPARE(b.commandsHeard().count("*3"), b.commandsHeard().size());
}

void TestBackup::busyIdentification_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<int>("busyReplies");
    QTest::addColumn<QByteArray>("headerStart"); // empty: the earlier file is left as it was
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<qint64>("pauses");

    const QString busy = QStringLiteral("Error - controller busy - Backup cancelled");
    // Busy for the first request and one retry, answered at the second retry: three requests and
    // two pauses.
    QTest::newRow("recipes, busy twice")
        << true << 2 << QByteArray("Zelto-Control V 5.10 ") << "Finished" << qint64(2);
    // Six busy replies use up the first request and all five retries.
    QTest::newRow("recipes, five retries refused")
        << true << 6 << QByteArray() << busy << qint64(5);
    // A fifth retry that is answered still ends the recipe run.
    QTest::newRow("recipes, answered at the fifth retry")
        << true << 5 << QByteArray() << busy << qint64(5);
    // Under the same replies as the refused recipe run, the system backup carries on, and the busy
    // reply "?10" itself ends up in the head of the file where the unit's name belongs.
    QTest::newRow("system goes on with the last reply")
        << false << 6 << QByteArray("?10   ") << "Finished" << qint64(5);
}

void TestBackup::busyIdentification()
{
    QFETCH(bool, recipesOnly);
    QFETCH(int, busyReplies);
    QFETCH(QByteArray, headerStart);
    QFETCH(QString, finalStatus);
    QFETCH(qint64, pauses);

    BackupBench b;
    // The unit answers this many requests as busy and is normal afterwards.
    b.peer.unit().faults().busyReplies = busyReplies;
    const QString file = recipesOnly ? "Recipes.ZC5" : "System.ZC5";
    const QByteArray earlier = "earlier backup\r\n";
    QFile earlierFile(b.dir.filePath(file));
    QVERIFY(earlierFile.open(QIODevice::WriteOnly));
    earlierFile.write(earlier);
    earlierFile.close();
    const qint64 start = b.clock.nowMs();
    JobSteps steps(b.events);
    // The two parts are called directly and not through runBackup(), so each shows its own way
    // with a busy unit. A limit of 1 keeps the recipe run short.
    const JobOutcome outcome = recipesOnly ? BackupRecipes(b.context, b.dir.path(), all(), 1, steps)
                                           : BackupSystem(b.context, b.dir.path(), steps);
    if (headerStart.isEmpty()) {
        QCOMPARE(readFile(b.dir.filePath(file)), earlier);
        QVERIFY(!b.events.dotsRunning);
    } else {
        QVERIFY(readFile(b.dir.filePath(file)).startsWith(headerStart));
    }
    QCOMPARE(b.status.text(), finalStatus);
    QCOMPARE(outcome.succeeded(), finalStatus == "Finished");
    // Each retry waits for its reply and pauses a second.
    const int identRequests = int(b.commandsHeard().count("*3"));
    // One request more than there were busy replies, but never more than six: 2 gives 3, and both
    // 5 and 6 give 6.
    QCOMPARE(identRequests, int(qMin<qint64>(busyReplies, 5) + 1));
    // The least virtual time that may have passed, with 500 ms for each reply and 1 s for each
    // pause: 3 x 500 + 2 x 1000 = 3500 ms for two busy replies, 8000 ms for five or six.
    QVERIFY(b.clock.nowMs() - start >= identRequests * 500 + pauses * 1000);
}

void TestBackup::fileThatCannotBeCreated()
{
    BackupBench b;
    // The folder is named but never made. A backup does not create its folder; it reports the name
    // as invalid.
    const JobOutcome outcome = runBackup(b.context, {b.dir.filePath("missing"), false, all(), 99});
    QCOMPARE(b.status.text(), QStringLiteral("Invalid directory name - please check"));
    QVERIFY(!outcome.succeeded());
    // The folder is checked before the unit is asked for anything, so a wrong name costs no
    // waiting.
    QVERIFY(b.commandsHeard().isEmpty());
    QVERIFY(!b.events.dotsRunning);
}

void TestBackup::fileThatCannotBeWritten()
{
    // A disk that is full: no file can grow past the head of either backup file.
    for (const char* name : {"Recipes.ZC5", "System.ZC5"}) {
        BackupBench b;
        // Made after the bench, so the bench's folder is set up without the limit, and the limit
        // is gone again before the bench is cleared away.
        const FileSizeLimit diskFull(300);
        // The name picks the kind of run: recipes only for Recipes.ZC5, a full backup for
        // System.ZC5, which is the first file a full backup writes.
        const JobOutcome outcome = b.backup(QByteArray(name) == "Recipes.ZC5", all(), 2);
        QCOMPARE(b.status.text(), QStringLiteral("Error writing %1 - Backup cancelled").arg(name));
        QCOMPARE(outcome.text(), b.status.text());
        QVERIFY(!outcome.succeeded());
        QVERIFY(!b.events.dotsRunning);
    }
}

void TestBackup::selectionRule_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("limitText");
    QTest::addColumn<QList<int>>("saved");

    QTest::newRow("all up to the limit")
        << 0 << "" << QList<int>{} << "4" << QList<int>{1, 2, 3, 4};
    // The ticks matter only for the third option, so ticking recipe 2 does not narrow "all".
    QTest::newRow("all ignores unticked boxes")
        << 0 << "" << QList<int>{2} << "3" << QList<int>{1, 2, 3};
    QTest::newRow("up to 3 under limit 99")
        << 1 << "3" << QList<int>{} << "99" << QList<int>{1, 2, 3};
    // The smaller of the two numbers counts, here the limit.
    QTest::newRow("up to 9 under limit 2") << 1 << "9" << QList<int>{} << "2" << QList<int>{1, 2};
    // Recipe 7 is ticked but lies above the limit of 6, so it is left out.
    QTest::newRow("selection") << 2 << "" << QList<int>{2, 5, 7} << "6" << QList<int>{2, 5};
    // An unreadable limit becomes 99, which is no restriction; recipe 9 is saved and not refused.
    QTest::newRow("limit text no number gives 99")
        << 2 << "" << QList<int>{9} << "x" << QList<int>{9};
    // The limit text 0 is raised to 1, so recipe 1 would be allowed. It is "up to 0" that excludes
    // it, and the run saves nothing.
    QTest::newRow("up to 0 saves none") << 1 << "0" << QList<int>{} << "0" << QList<int>{};
}

void TestBackup::selectionRule()
{
    QFETCH(int, option);
    QFETCH(QString, number);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, limitText);
    QFETCH(QList<int>, saved);

    RecipeSelection selection;
    selection.setNumberText(number);
    selection.optionClicked(RecipeSelection::Option(option));
    for (const int r : ticked) {
        selection.setChecked(r, true);
    }
    BackupBench b(true, 10);
    // The folder is empty, so no question is asked and the answer is the limit read from the text.
    const std::optional<qint16> limit = startBackup(b.prompts, b.status, b.dir.path(), limitText);
    QVERIFY(limit);
    b.backup(
        true, [&](int r) { return selection.isChosen(r); }, *limit);

    QList<int> read;
    for (const QByteArray& c : b.commandsHeard()) {
        // Each recipe's reads begin with parameter 4, so this finds one line per recipe. "# R 3 4"
        // splits into "#", "R", "3" and "4", and the recipe is the third part. The blank before
        // the 4 keeps 14 and 24 out.
        if (c.startsWith("# R ") && c.endsWith(" 4")) {
            read.append(c.split(' ').at(2).toInt());
        }
    }
    // The order counts too: the recipes must be read in rising order, none of them twice.
    QCOMPARE(read, saved);
}

void TestBackup::overwriteQuestion_data()
{
    QTest::addColumn<bool>("recipes");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("none") << false << false << "";
    QTest::newRow("recipes") << true << false << "Recipe backup file already exists.";
    QTest::newRow("system") << false << true << "System backup file already exists.";
    QTest::newRow("both") << true << true << "Recipe and System backup file already exists.";
}

void TestBackup::overwriteQuestion()
{
    QFETCH(bool, recipes);
    QFETCH(bool, system);
    QFETCH(QString, firstLine);

    BackupBench b;
    for (const auto& [exists, name] : {std::pair{recipes, "Recipes.ZC5"}, {system, "System.ZC5"}}) {
        if (exists) {
            QFile f(b.dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
    }
    b.status.set("old");
    // One answer is laid ready for the one question expected: Cancel.
    b.prompts.confirmAnswers = {false};
    const std::optional<qint16> started = startBackup(b.prompts, b.status, b.dir.path(), "7");
    if (firstLine.isEmpty()) {
        QCOMPARE(started, std::optional<qint16>(7));
        QVERIFY(b.prompts.questions.isEmpty());
        // With nothing to overwrite the start clears the old status at once; the return skips the
        // checks that belong to a question.
        QCOMPARE(b.status.text(), QString());
        return;
    }
    QCOMPARE(
        b.prompts.questions,
        QStringList{firstLine +
                    "\rPress OK to overwrite this file or\rCancel to select another directory"});
    // Cancel: nothing changes.
    QVERIFY(!started);
    QCOMPARE(b.status.text(), QStringLiteral("old"));
    if (recipes) {
        // Being asked and saying no must not have opened the file for writing, which would have
        // emptied it.
        QCOMPARE(readFile(b.dir.filePath("Recipes.ZC5")), QByteArray("keep me"));
    }
    // OK goes on.
    b.prompts.confirmAnswers = {true};
    QCOMPARE(startBackup(b.prompts, b.status, b.dir.path(), "7"), std::optional<qint16>(7));
}

void TestBackup::recipeLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");

    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("blanks") << " 40 " << 40;
    // A number exactly halfway goes to the even neighbour: 12.5 gives 12, while 13.5 in the next
    // row gives 14.
    QTest::newRow("half to even down") << "12.5" << 12;
    QTest::newRow("half to even up") << "13.5" << 14;
    QTest::newRow("above 99") << "150" << 99;
    // A number that can be read is brought into the range 1 to 99, so 0 and -5 become 1 and 150
    // becomes 99.
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-5" << 1;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("letters") << "ten" << 99;
    // Outside the 16-bit range the text counts as no number and gives 99, although a smaller
    // negative number such as -5 gives 1.
    QTest::newRow("beyond 16 bits") << "-40000" << 99;
}

void TestBackup::recipeLimit()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    // The result is a 16-bit number and the column an int; QCOMPARE wants the same type on both
    // sides.
    QCOMPARE(int(recipeLimitFrom(text)), limit);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
