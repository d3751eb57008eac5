// The backup runs against the in-process controller, on the virtual clock.

#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupJob.h"
#include "backup/ParameterTables.h"
#include "backup/RecipeSelection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Restated here so that a change to the utility's table shows up as a failure.
const QList<int> RecipeNumbers{4,  5,  6,  7,  8,  13, 14, 15, 17, 19, 20, 23, 24,
                               25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
const QByteArray RecipeLabels25 =
    "Recipe No.\tFirst Mix Time\tCement timeout\tPre-wet water\tMoisture target\tPreset final\t"
    "Final mix time\tPlus tolerance\tMinus tolerance\tRecipe gain\tMoisture offset\tMoisture gain\t"
    "Control method\tDry weight\tCalc. %\tCalibration water\tWater limit\tWater trim\tBatch "
    "counter\t"
    "Pre-wet delay\tPre-wet target\tPre-wet mode\tCement weight\tTemperature\tTemperature coeff.\t"
    "Calibration Type\t\r\n";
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

QByteArray recipeLine(const zsim::UnitState& s, int r, int count)
{
    QByteArray line = QByteArray::number(r);
    for (int i = 0; i < count; ++i) {
        line += '\t' + s.recipes[r - 1].value(RecipeNumbers[i]);
    }
    return line + "\r\n";
}

QByteArray systemLine(const zsim::UnitState& s, int last)
{
    QByteArray line;
    for (int p = 101; p <= last; ++p) {
        line += s.system.value(p) + '\t';
    }
    return line + "\r\n";
}

// A bench with a controller of the given generation holding `recipes` recipes.
struct BackupBench : TestBench
{
    explicit BackupBench(bool current = true, int recipes = 10)
        : peer(zsim::UnitState::makeDefault(current, recipes))
    {
        port.setPeer(&peer);
        context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    const zsim::UnitState& unit() { return peer.unit().state(); }
    QList<QByteArray> commandsHeard() { return peer.unit().linesHeard(); }

    SimPeer peer;
    QTemporaryDir dir;
};

RecipeChoice only(QList<int> recipes)
{
    return [recipes](int r) { return recipes.contains(r); };
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InitParameterTables(); }
    void currentUnitFilesByteForByte();
    void earlierUnitFiles();
    void endOfRecipesEndsTheRun();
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
    b.run.RecipeLimit = 99;
    runBackup(b.context, b.dir.path(), false, only({1, 3, 4}));

    const QByteArray header = "Zelto-Control V 5.10        " + DateTimeTail;
    QCOMPARE(readFile(b.dir.filePath("System.ZC5")),
             header + SystemLabels46 + "@\r\n" + systemLine(b.unit(), 146));
    QCOMPARE(readFile(b.dir.filePath("Recipes.ZC5")),
             header + RecipeLabels25 + "@\r\n" + recipeLine(b.unit(), 1, 25) +
                 recipeLine(b.unit(), 3, 25) + recipeLine(b.unit(), 4, 25));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(!b.run.TransferAborted);
    QVERIFY(b.statusLog.contains("Parameter 146"));
    QVERIFY(b.statusLog.contains("Recipe 99"));
    QVERIFY(!b.host.dotsRunning);
    QVERIFY(b.host.log.contains("dots on"));
    // 46 system reads at 500 ms each is the least a system backup can take.
    QVERIFY(b.commandsHeard().contains("# R 0 146"));
    QVERIFY(!b.commandsHeard().contains("# R 2 4"));
}

void TestBackup::earlierUnitFiles()
{
    BackupBench b(false);
    b.run.RecipeLimit = 2;
    runBackup(b.context, b.dir.path(), false, only({1, 2}));

    const QByteArray header = "ZC05 V4.21    " + DateTimeTail;
    QByteArray labels24 = RecipeLabels25;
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
    b.run.RecipeLimit = 99;
    runBackup(b.context, b.dir.path(), true, [](int) { return true; });

    const QByteArray file = readFile(b.dir.filePath("Recipes.ZC5"));
    QVERIFY(file.endsWith(recipeLine(b.unit(), 10, 25)));
    QCOMPARE(file.count("\r\n"), 3 + 10);
    QVERIFY(!QFile::exists(b.dir.filePath("System.ZC5")));
    const qsizetype completed = b.statusLog.indexOf("Backup completed");
    QVERIFY(completed > 0);
    QCOMPARE(b.statusLog.at(completed - 1), QStringLiteral("Recipe 11"));
    QCOMPARE(b.statusLog.last(), QStringLiteral("Finished"));
    QVERIFY(!b.commandsHeard().contains("# R 11 5")); // nothing asked after the "?11"
}

void TestBackup::failingRecipeReadKeepsEarlierRecipes()
{
    BackupBench b;
    b.peer.unit().faults().at.append({'R', 3, 19, zsim::CommandFault::Busy});
    b.run.RecipeLimit = 5;
    runBackup(b.context, b.dir.path(), true, [](int) { return true; });

    const QByteArray file = readFile(b.dir.filePath("Recipes.ZC5"));
    QVERIFY(file.endsWith("@\r\n" + recipeLine(b.unit(), 1, 25) + recipeLine(b.unit(), 2, 25)));
    QCOMPARE(b.status.text(), QStringLiteral("Error - recipe 3 parameter 19 - Backup cancelled"));
    QVERIFY(b.run.TransferAborted);
    QVERIFY(!b.host.dotsRunning);
    QCOMPARE(b.commandsHeard().last(), QByteArray("# R 3 19"));
}

void TestBackup::failingSystemReadStopsTheFullBackup()
{
    BackupBench b;
    b.peer.unit().faults().at.append({'R', 0, 120, zsim::CommandFault::Silent});
    b.run.RecipeLimit = 99;
    runBackup(b.context, b.dir.path(), false, [](int) { return true; });

    QVERIFY(readFile(b.dir.filePath("System.ZC5")).endsWith("@\r\n" + systemLine(b.unit(), 119)));
    QCOMPARE(b.status.text(), QStringLiteral("Error - parameter 120 - Backup cancelled"));
    QVERIFY(!QFile::exists(b.dir.filePath("Recipes.ZC5")));
    QCOMPARE(b.commandsHeard().last(), QByteArray("# R 0 120"));
}

void TestBackup::silentUnit()
{
    // A unit that does not answer "*3" at all is not there: the run cannot start, and the
    // earlier backup stays as it was (a file that did not exist is not left behind).
    BackupBench b;
    b.peer.unit().faults().silent = true;
    b.run.RecipeLimit = 99;
    QFile earlier(b.dir.filePath("System.ZC5"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier backup\r\n");
    earlier.close();
    runBackup(b.context, b.dir.path(), false, only({2, 5}));

    QCOMPARE(readFile(b.dir.filePath("System.ZC5")), QByteArray("earlier backup\r\n"));
    QCOMPARE(b.status.text(), QStringLiteral("Error - no response - Backup cancelled"));
    QVERIFY(b.run.TransferAborted);

    b.run.TransferAborted = false;
    runBackup(b.context, b.dir.path(), true, only({2, 5}));
    QVERIFY(!QFile::exists(b.dir.filePath("Recipes.ZC5")));
    QCOMPARE(b.status.text(), QStringLiteral("Error - no response - Backup cancelled"));
    QVERIFY(!b.host.dotsRunning);
    // Only identification requests went out.
    QCOMPARE(b.commandsHeard().count("*3"), b.commandsHeard().size());
}

void TestBackup::busyIdentification_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<int>("busyReplies");
    QTest::addColumn<QByteArray>("headerStart");
    QTest::addColumn<QString>("finalStatus"); // "before": the run left the status line alone
    QTest::addColumn<qint64>("pauses");

    QTest::newRow("recipes, busy twice")
        << true << 2 << QByteArray("Zelto-Control V 5.10 ") << "Finished" << qint64(2);
    QTest::newRow("recipes, five retries refused")
        << true << 6 << QByteArray("?10   ") << "before" << qint64(5);
    // A fifth retry that is answered still ends the recipe run.
    QTest::newRow("recipes, answered at the fifth retry")
        << true << 5 << QByteArray("Zelto-Control V 5.10 ") << "before" << qint64(5);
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
    b.peer.unit().faults().busyReplies = busyReplies;
    b.run.RecipeLimit = 1;
    b.status.set("before");
    const qint64 start = b.clock.nowMs();
    if (recipesOnly) {
        BackupRecipes(b.context, b.dir.path(), [](int) { return true; });
    } else {
        BackupSystem(b.context, b.dir.path());
    }
    const QString file = recipesOnly ? "Recipes.ZC5" : "System.ZC5";
    QVERIFY(readFile(b.dir.filePath(file)).startsWith(headerStart));
    QCOMPARE(b.status.text(), finalStatus);
    if (finalStatus == "before") {
        // Aborted without a message of its own; the file keeps its first three lines.
        QVERIFY(b.run.TransferAborted);
        QVERIFY(readFile(b.dir.filePath(file)).endsWith("@\r\n"));
    }
    // Each retry waits for its reply and pauses a second.
    const int identRequests = int(b.commandsHeard().count("*3"));
    QCOMPARE(identRequests, int(qMin<qint64>(busyReplies, 5) + 1));
    QVERIFY(b.clock.nowMs() - start >= identRequests * 500 + pauses * 1000);
}

void TestBackup::fileThatCannotBeCreated()
{
    BackupBench b;
    runBackup(b.context, b.dir.filePath("missing"), false, [](int) { return true; });
    QCOMPARE(b.status.text(), QStringLiteral("Invalid directory name - please check"));
    QVERIFY(b.run.TransferAborted);
    QVERIFY(b.commandsHeard().isEmpty());
    QVERIFY(!b.host.dotsRunning);
}

void TestBackup::fileThatCannotBeWritten()
{
    if (!QFile::exists("/dev/full")) {
        QSKIP("needs /dev/full");
    }
    for (const char* name : {"Recipes.ZC5", "System.ZC5"}) {
        BackupBench b;
        QVERIFY(QFile::link("/dev/full", b.dir.filePath(name)));
        b.run.RecipeLimit = 2;
        runBackup(b.context, b.dir.path(), false, [](int) { return true; });
        QCOMPARE(b.status.text(), QStringLiteral("Error writing %1 - Backup cancelled").arg(name));
        QVERIFY(b.run.TransferAborted);
        QVERIFY(!b.host.dotsRunning);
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
    QTest::newRow("all ignores unticked boxes")
        << 0 << "" << QList<int>{2} << "3" << QList<int>{1, 2, 3};
    QTest::newRow("up to 3 under limit 99")
        << 1 << "3" << QList<int>{} << "99" << QList<int>{1, 2, 3};
    QTest::newRow("up to 9 under limit 2") << 1 << "9" << QList<int>{} << "2" << QList<int>{1, 2};
    QTest::newRow("selection") << 2 << "" << QList<int>{2, 5, 7} << "6" << QList<int>{2, 5};
    QTest::newRow("limit text no number gives 99")
        << 2 << "" << QList<int>{9} << "x" << QList<int>{9};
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
    QVERIFY(startBackup(b.context, b.dir.path(), limitText));
    runBackup(b.context, b.dir.path(), true, [&](int r) { return selection.isChosen(r); });

    QList<int> read;
    for (const QByteArray& c : b.commandsHeard()) {
        if (c.startsWith("# R ") && c.endsWith(" 4")) {
            read.append(c.split(' ').at(2).toInt());
        }
    }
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
    b.prompts.confirmAnswers = {false};
    const bool started = startBackup(b.context, b.dir.path(), "7");
    if (firstLine.isEmpty()) {
        QVERIFY(started);
        QVERIFY(b.prompts.questions.isEmpty());
        QCOMPARE(b.run.RecipeLimit, qint16(7));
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
    QVERIFY(b.host.pagesEnabled);
    QCOMPARE(b.run.RecipeLimit, qint16(99));
    if (recipes) {
        QCOMPARE(readFile(b.dir.filePath("Recipes.ZC5")), QByteArray("keep me"));
    }
    // OK goes on.
    b.prompts.confirmAnswers = {true};
    QVERIFY(startBackup(b.context, b.dir.path(), "7"));
    QVERIFY(!b.host.pagesEnabled);
}

void TestBackup::recipeLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");

    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("blanks") << " 40 " << 40;
    QTest::newRow("half to even down") << "12.5" << 12;
    QTest::newRow("half to even up") << "13.5" << 14;
    QTest::newRow("above 99") << "150" << 99;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-5" << 1;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("letters") << "ten" << 99;
    QTest::newRow("beyond 16 bits") << "-40000" << 99;
}

void TestBackup::recipeLimit()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QCOMPARE(int(recipeLimitFrom(text)), limit);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
