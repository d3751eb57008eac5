// The restore and the compare from one plan: what the restore sends is the plan of the file for
// that unit, and what the compare expects in the unit is what those writes leave there, also for
// an earlier-format file and up to a refused value.

#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/CompareJob.h"
#include "backup/ParameterTables.h"
#include "backup/RestorePlan.h"
#include "backup/RestoreRuns.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

const QByteArray CurrentHeader = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n";
const QByteArray Labels = "labels are not read\t\r\n@\r\n";

// count recipe values, value k being recipe * 100 + k unless replaced.
QByteArray recipeLine(int recipe, int count, const QMap<int, QByteArray>& replaced = {})
{
    QByteArray line = QByteArray::number(recipe);
    for (int k = 1; k <= count; ++k) {
        line += '\t' + replaced.value(k, QByteArray::number(recipe * 100 + k));
    }
    return line + "\r\n";
}

QByteArray systemLine(int last, const QMap<int, QByteArray>& replaced = {})
{
    QByteArray line;
    for (int p = 101; p <= last; ++p) {
        line += replaced.value(p, QByteArray::number(p + 1000)) + '\t';
    }
    return line + "\r\n";
}

// An earlier recipe line whose gain and offset convert to whole numbers (250 and 50 become 400
// and -2000).
QByteArray earlierRecipeLine(int recipe, const QByteArray& gain = "250")
{
    return recipeLine(recipe, 24, {{10, "50"}, {11, gain}});
}

using Values = QMap<std::pair<int, int>, QByteArray>; // (recipe, parameter): value

// What the write commands leave in the parameters that a compare reads: the last value written
// into each.
Values leftBy(const QList<QByteArray>& writes)
{
    const ParameterTables& t = parameterTables();
    const auto compared = [&](int recipe, int parameter) {
        if (recipe == 0) {
            return parameter >= 101 && parameter <= 146;
        }
        return std::find(t.RecipeParamNumbers.cbegin(),
                         t.RecipeParamNumbers.cbegin() + t.RecipeParamCount,
                         parameter) != t.RecipeParamNumbers.cbegin() + t.RecipeParamCount;
    };
    Values values;
    for (const QByteArray& w : writes) {
        const QList<QByteArray> items = w.split(' '); // "#", "W", recipe, parameter, value
        const int recipe = items[2].toInt();
        const int parameter = items[3].toInt();
        if (compared(recipe, parameter)) {
            values.insert({recipe, parameter}, items.value(4));
        }
    }
    return values;
}

// The file's side of a comparison, by recipe and parameter number.
Values fileSide(const Comparison& comparison)
{
    const ParameterTables& t = parameterTables();
    Values values;
    for (const ComparedValue& v : comparison.values) {
        if (v.kind != ComparedValue::Value || !v.file) {
            continue;
        }
        int parameter = 0;
        if (v.recipe == 0) {
            parameter =
                ParameterTables::FirstSystemParameter +
                int(std::find(t.SystemParamNames.cbegin(), t.SystemParamNames.cend(), v.parameter) -
                    t.SystemParamNames.cbegin());
        } else {
            const auto at =
                std::find(t.RecipeParamNames.cbegin(), t.RecipeParamNames.cend(), v.parameter);
            parameter = t.RecipeParamNumbers[at - t.RecipeParamNames.cbegin()];
        }
        values.insert({v.recipe, parameter}, *v.file);
    }
    return values;
}

// The write commands of a plan, as the unit hears them.
QList<QByteArray> writesOf(const RestorePlan& plan)
{
    QList<QByteArray> writes;
    for (const RestoreStep& step : plan.steps()) {
        if (step.kind == RestoreStep::Write) {
            writes.append(QByteArray("# W ") + QByteArray::number(step.recipe) + ' ' +
                          QByteArray::number(step.write.parameter) + ' ' + step.write.value);
        }
    }
    return writes;
}

struct UnitBench : TestBench
{
    explicit UnitBench(bool currentUnit) : peer(zsim::UnitState::makeDefault(currentUnit, 0))
    {
        port.setPeer(&peer);
    }
    QList<QByteArray> writes() { return peer.writesHeard(); }

    SimPeer peer;
};

} // namespace

class TestRestorePlan : public QObject
{
    Q_OBJECT
private slots:
    void restoreAndCompareFromOnePlan_data();
    void restoreAndCompareFromOnePlan();
    void overwrites();
};

void TestRestorePlan::restoreAndCompareFromOnePlan_data()
{
    QTest::addColumn<QByteArray>("systemFile");
    QTest::addColumn<QByteArray>("recipeFile");
    QTest::addColumn<bool>("currentUnit");
    QTest::addColumn<QList<QByteArray>>("amongWrites"); // some of the writes, in their order
    QTest::addColumn<int>("writeCount");
    QTest::addColumn<QString>("refused"); // what the restore and the compare end with; none: ""

    const QByteArray earlierSystem =
        Labels + systemLine(145, {{102, "1.5"}, {117, "50"}, {118, "250"}});

    // 46 system writes, then 25 values and 3 follow-ups per recipe.
    QTest::newRow("current file") << CurrentHeader + Labels + systemLine(146)
                                  << CurrentHeader + Labels + recipeLine(1, 25) +
                                         recipeLine(2, 25) + recipeLine(3, 25)
                                  << true << QList<QByteArray>{"# W 0 101 1101", "# W 0 146 1146",
                                                               "# W 3 36 325",   "# W 3 19 310",
                                                               "# W 3 7 304",    "# W 3 37 314"}
                                  << 46 + 3 * 28 << QString();
    // 45 system values, 117 and 118 sent converted at 119, and 146 added; per recipe 24 values,
    // 3 follow-ups and the calibration type.
    QTest::newRow("earlier-generation file")
        << earlierSystem
        << Labels + earlierRecipeLine(1) + earlierRecipeLine(2) + earlierRecipeLine(3) << true
        << QList<QByteArray>{"# W 0 102 1500", "# W 0 117 -2000", "# W 0 118 400",
                             "# W 0 119 1119", "# W 0 146 1",     "# W 3 20 400",
                             "# W 3 19 -2000", "# W 3 36 1"}
        << 46 + 3 * 28 << QString();
    // As they stand: an earlier unit takes whole numbers only.
    QTest::newRow("earlier file, earlier unit")
        << Labels + systemLine(145, {{117, "50"}, {118, "250"}}) << Labels + earlierRecipeLine(1)
        << false
        << QList<QByteArray>{"# W 0 117 50", "# W 0 118 250", "# W 0 145 1145", "# W 1 20 250"}
        << 45 + 27 << QString();
    // Recipes 1 and 2 are written; nothing of recipe 3 is, and the run ends there.
    QTest::newRow("refused value in recipe 3")
        << earlierSystem
        << Labels + earlierRecipeLine(1) + earlierRecipeLine(2) + earlierRecipeLine(3, "abc") +
               earlierRecipeLine(4)
        << true << QList<QByteArray>{"# W 0 146 1", "# W 2 36 1"} << 46 + 2 * 28
        << QStringLiteral("recipe 3 moisture gain or offset is no number");
}

void TestRestorePlan::restoreAndCompareFromOnePlan()
{
    QFETCH(QByteArray, systemFile);
    QFETCH(QByteArray, recipeFile);
    QFETCH(bool, currentUnit);
    QFETCH(QList<QByteArray>, amongWrites);
    QFETCH(int, writeCount);
    QFETCH(QString, refused);

    QTemporaryDir dir;
    writeFile(dir.filePath("System.ZC5"), systemFile);
    writeFile(dir.filePath("Recipes.ZC5"), recipeFile);

    UnitBench unit(currentUnit);
    const JobOutcome restored = runRestore(unit.context, dir.path(), false);
    const QList<QByteArray> sent = unit.writes();
    QCOMPARE(sent.size(), writeCount);
    qsizetype from = 0;
    for (const QByteArray& w : amongWrites) {
        from = sent.indexOf(w, from);
        QVERIFY2(from >= 0, w.constData());
    }

    // The restore sent the plans of its files for this unit, write for write.
    const auto planOf = [&](const char* name) {
        const BackupFileValues file = readBackupFileValues(dir.path(), name, [] {});
        return RestorePlan(file, restoreModeFor(file.newFormat, currentUnit));
    };
    const RestorePlan systemPlan = planOf("System.ZC5");
    const RestorePlan recipePlan = planOf("Recipes.ZC5");
    QCOMPARE(sent, writesOf(systemPlan) + writesOf(recipePlan));

    // The compare expects what those writes left in the unit.
    const CompareResult compared = runCompare(unit.context, {dir.path()});
    const Comparison* comparison = compared.value();
    if (refused.isEmpty()) {
        QCOMPARE(restored.text(), QStringLiteral("Finished"));
        QCOMPARE(compared.text(), QStringLiteral("No differences"));
        QVERIFY(comparison);
        QCOMPARE(fileSide(*comparison), leftBy(sent));
    } else {
        QCOMPARE(restored.text(), "Error - " + refused + " - Restore cancelled");
        QCOMPARE(compared.text(), "Error - " + refused + " - Compare cancelled");
        QCOMPARE(restored.kind(), FailureKind::BadFile);
        QCOMPARE(compared.kind(), FailureKind::BadFile);
        QVERIFY(!comparison);
        QCOMPARE(recipePlan.refusal()->why, refused);
    }
}

void TestRestorePlan::overwrites()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("System.ZC5"), Labels + systemLine(145, {{117, "50"}, {118, "250"}}));
    // Recipe 5 twice, recipe 9 without values, recipe 2 refused.
    writeFile(dir.filePath("Recipes.ZC5"), Labels + earlierRecipeLine(5) + "9\r\n" +
                                               earlierRecipeLine(5) + earlierRecipeLine(2, "x"));
    const BackupFileValues system = readBackupFileValues(dir.path(), "System.ZC5", [] {});
    const BackupFileValues recipes = readBackupFileValues(dir.path(), "Recipes.ZC5", [] {});

    QList<int> allSystem;
    for (int p = 101; p <= 146; ++p) {
        allSystem.append(p);
    }
    QCOMPARE(RestorePlan(system, RestoreMode::Conversion).overwrites(),
             (QMap<int, QList<int>>{{0, allSystem}}));
    // 24 values, the three follow-ups (19 and 7 among the values) and the calibration type.
    QCOMPARE(RestorePlan(recipes, RestoreMode::Plain).overwrites().keys(), (QList<int>{2, 5}));
    QCOMPARE(RestorePlan(recipes, RestoreMode::Conversion).overwrites().keys(), QList<int>{5});
    QCOMPARE(RestorePlan(recipes, RestoreMode::Conversion).overwrites().value(5).size(), 24 + 2);
    QCOMPARE(RestorePlan(recipes, RestoreMode::Plain).overwrites().value(5).size(), 24 + 1);
    QVERIFY(RestorePlan(recipes, RestoreMode::Refusal).overwrites().isEmpty());
    QVERIFY(RestorePlan(system, RestoreMode::Refusal).overwrites().isEmpty());
}

QTEST_GUILESS_MAIN(TestRestorePlan)
#include "tst_restoreplan.moc"
