// Fast transfer and the compare through zcv in real time, against zcv-sim on pseudo-terminals:
// one fast backup, one compare. A few seconds; the timing and the cases are tested on the
// virtual clock. Also the simulator's options for these tests.

#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

// Both tests start the real programs and judge them by exit status, printed text and files. The
// first sends a backup from one unit through a compare with another; the second starts the
// simulator alone and reads the state it writes.
class TestFastLine : public QObject
{
    Q_OBJECT
private slots:
    void fastBackupThenCompare();
    void simulatorOptions_data();
    void simulatorOptions();
};

void TestFastLine::fastBackupThenCompare()
{
    QTemporaryDir traces;
    QTemporaryDir dir;
    // Gives --overwrite something to replace, so the check of the file's first line below fails if
    // the old text stays.
    writeFile(dir.filePath("Recipes.ZC5"), "an earlier backup\r\n");
    // A unit that answers in 20 ms, as the line's characters allow.
    SimProcess unit({"--recipes", "2", "--delay", "20", "--trace", traces.filePath("unit.trace")});
    QVERIFY2(unit.start(), qPrintable(unit.error()));

    // "*3", 2 x 25 reads and the "?11" of recipe 3: 52 commands, 26 s when paced.
    const Run backup =
        runZcv({"--trace", traces.filePath("backup.trace"), "backup", "--port", unit.devicePath(),
                "--dir", dir.path(), "--recipes-only", "--overwrite", "--fast"});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY2(backup.out.endsWith("Recipe 3\nBackup completed\nFinished\n"), qPrintable(backup.out));
    QVERIFY2(backup.err.isEmpty(), qPrintable(backup.err)); // no overwrite question
    // Half of the 26 s a paced run would need (52 commands at 0.5 s each), so a fall back to
    // pacing fails here even on a slow machine.
    QVERIFY2(backup.elapsedMs < 13000, qPrintable(QString::number(backup.elapsedMs)));
    const QByteArray file = readFile(dir.filePath("Recipes.ZC5"));
    QVERIFY(file.startsWith("Zelto-Control V 5.10"));
    // Three head lines, then one line for each of the unit's two recipes; the look at recipe 3
    // that finds the end must add none.
    QCOMPARE(file.count("\r\n"), 3 + 2);

    // Another unit: recipe 2 has another gain, and there is a recipe 3.
    SimProcess other({"--recipes", "3", "--set", "2:20=999", "--delay-for", "read:20", "--trace",
                      traces.filePath("other.trace")});
    QVERIFY2(other.start(), qPrintable(other.error()));
    const Run compare =
        runZcv({"--trace", traces.filePath("compare.trace"), "compare", "--port",
                other.devicePath(), "--dir", dir.path(), "--recipes-only", "--fast"});
    // Exit status 1 here means differences were found; the empty error text below tells it from a
    // failed job.
    QCOMPARE(compare.exitCode, 1);
    QCOMPARE(compare.out, QStringLiteral("Recipe 2  Moisture gain  file: 402  unit: 999\n"
                                         "Recipe 3  only in unit\n"
                                         "2 differences\n"));
    QVERIFY2(compare.err.isEmpty(), qPrintable(compare.err));

    // The first unit again, with the same file: recipe 2, which differed on the other unit, must
    // now match, and --select keeps the run short.
    const Run same = runZcv({"compare", "--port", unit.devicePath(), "--dir", dir.path(),
                             "--recipes-only", "--select", "2", "--fast"});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.out, QStringLiteral("No differences\n"));
}

void TestFastLine::simulatorOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");

    // The form is recipe:parameter=value, and recipe 0 addresses the system values: 0:104=4321 is
    // looked up as system value 104 below.
    QTest::newRow("--set, a recipe and the system")
        << QStringList{"--set", "2:19=-1500", "--set", "0:104=4321"} << 0;
    QTest::newRow("--set, no such recipe") << QStringList{"--set", "11:4=1"} << 2;
    QTest::newRow("--set without value") << QStringList{"--set", "1:4"} << 2;
    QTest::newRow("--delay-for") << QStringList{"--delay-for", "write:40"} << 0;
    QTest::newRow("--delay-for, no such kind") << QStringList{"--delay-for", "slow:40"} << 2;
    // The same fault is accepted for a write (W) and refused for a read (R) in the next row.
    QTest::newRow("--fail-at, unstored write") << QStringList{"--fail-at", "W:1:20:unstored"} << 0;
    QTest::newRow("--fail-at, unstored read") << QStringList{"--fail-at", "R:1:20:unstored"} << 2;
}

void TestFastLine::simulatorOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    const QString state = dir.filePath("unit.json");
    const Run r = runProgram(SimProcess::program(), options + QStringList{"--write-state", state});
    QCOMPARE(r.exitCode, exitCode);
    // A refused option must be reported by the simulator itself; no state is looked at then.
    if (exitCode != 0) {
        QVERIFY(r.err.startsWith("zcv-sim: --"));
        return;
    }
    const QJsonObject unit = QJsonDocument::fromJson(readFile(state)).object();
    const QJsonObject recipe2 = unit.value("recipes").toObject().value("2").toObject();
    const QJsonObject system = unit.value("system").toObject();
    // One flag decides both expected values, so a new row that uses --set and succeeds must set
    // 2:19 and 0:104 to these same values. Rows without it expect the defaults.
    const bool set = options.contains("--set");
    QCOMPARE(recipe2.value("19").toString(),
             set ? QStringLiteral("-1500") : QStringLiteral("-1998"));
    QCOMPARE(system.value("104").toString(), set ? QStringLiteral("4321") : QStringLiteral("1234"));
}

QTEST_GUILESS_MAIN(TestFastLine)
#include "tst_fastline.moc"
