// The restore runs against the in-process controller, on the virtual clock.

#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupJob.h"
#include "backup/Conversion.h"
#include "backup/RestoreRuns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Drives recipe and system restores against a simulated unit and checks the exact write commands
// it hears, the final status text and the conversion of earlier-format values. A typical test
// builds a bench, writes backup files into its temporary directory, runs a restore and reads back
// what the unit heard. Two facts steer the outcome: whether the file begins with the header line,
// and whether the unit is a current one. Both or neither give a plain restore, a file without the
// header is converted for a current unit, and a file with it is refused for an earlier unit.
const QByteArray CurrentHeader = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n";
// The @ line ends the labels and the records begin after it. Used without the header in front,
// this makes a file of the earlier format.
const QByteArray Labels = "labels are not read\t\r\n@\r\n";

// 25 recipe values v1..v25 with the given fields replaced (field k is value k).
QByteArray recipeLine(int recipe, const QMap<int, QByteArray>& replaced = {}, int count = 25)
{
    // Recipe 3 gives 3, 301, 302 and so on up to 325, so a write shows which field it came from.
    // No TAB follows the last value. A count of 24 gives the earlier format, which has no value
    // 25.
    QByteArray line = QByteArray::number(recipe);
    for (int k = 1; k <= count; ++k) {
        line += '\t' + replaced.value(k, QByteArray::number(recipe * 100 + k));
    }
    return line + "\r\n";
}

QByteArray systemLine(const QMap<int, QByteArray>& replaced = {}, int last = 146)
{
    // Parameter 101 carries 1101, 102 carries 1102 and so on. A TAB follows the last value too,
    // which leaves an empty field before the line end. An earlier file stops at 145.
    QByteArray line;
    for (int p = 101; p <= last; ++p) {
        line += replaced.value(p, QByteArray::number(p + 1000)) + '\t';
    }
    return line + "\r\n";
}

// A bench with a simulated unit on its port and its own directory for the backup files. The port
// belongs to the base, so it exists before the constructor hands it the peer.
struct RestoreBench : TestBench
{
    explicit RestoreBench(bool currentUnit = true)
        : peer(zsim::UnitState::makeDefault(currentUnit, 0))
    {
        port.setPeer(&peer);
    }
    void writeFile(const char* name, const QByteArray& bytes)
    {
        // The qualified name is needed, because the member of the same name hides the free
        // function here.
        test::writeFile(dir.filePath(name), bytes);
    }
    // The write commands the unit heard, without the identification requests.
    QList<QByteArray> writes() { return peer.writesHeard(); }

    SimPeer peer;
    QTemporaryDir dir;
};

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT
private slots:
    void conversionArithmetic_data();
    void conversionArithmetic();
    void plainRecipeRestoreSequence();
    void plainSystemRestoreSequence_data();
    void plainSystemRestoreSequence();
    void recipeConversion();
    void systemConversion();
    void refusal_data();
    void refusal();
    void blanksDroppedAndShortRecordsSendNoEmptyWrites();
    void fullRestoreStopsAfterFailedSystemRun();
    void errorReplyIsAFailedWrite();
    void missingFile();
    void fileWithoutMarker_data();
    void fileWithoutMarker();
    void unconvertibleCalibrationWritesNothing_data();
    void unconvertibleCalibrationWritesNothing();
    void backupThenRestoreGivesTheSameUnit();
};

void TestRestore::conversionArithmetic_data()
{
    QTest::addColumn<QByteArray>("gain");
    QTest::addColumn<QByteArray>("offset");
    QTest::addColumn<QByteArray>("recipeGain");
    QTest::addColumn<QByteArray>("recipeOffset");
    QTest::addColumn<QByteArray>("systemGain");
    QTest::addColumn<QByteArray>("systemOffset");

    // 250 counts as 25.0 and 50 as 5.0: the new gain is 10000 / 25 = 400 and the new offset is -5
    // * 400 = -2000.
    QTest::newRow("worked example")
        << QByteArray("250") << QByteArray("50") << QByteArray("400") << QByteArray("-2000")
        << QByteArray("400") << QByteArray("-2000");
    // 1/30*10000 = 333.3333: the recipe rounds it, the system keeps 7 digits.
    QTest::newRow("thirds") << QByteArray("300") << QByteArray("-15") << QByteArray("333")
                            << QByteArray("500") << QByteArray("333.3333") << QByteArray("500");
    QTest::newRow("zero offset") << QByteArray("250") << QByteArray("0") << QByteArray("400")
                                 << QByteArray("0") << QByteArray("400") << QByteArray("0");
    // 1/16*10000 = 625; 625 * 0.5 = 312.5 rounds to the even 312.
    QTest::newRow("half to even") << QByteArray("160") << QByteArray("-5") << QByteArray("625")
                                  << QByteArray("312") << QByteArray("625") << QByteArray("312");
}

void TestRestore::conversionArithmetic()
{
    QFETCH(QByteArray, gain);
    QFETCH(QByteArray, offset);
    QFETCH(QByteArray, recipeGain);
    QFETCH(QByteArray, recipeOffset);
    QFETCH(QByteArray, systemGain);
    QFETCH(QByteArray, systemOffset);

    // QVERIFY returns from the test when it fails, so an empty result is not dereferenced below.
    const auto r = conversion::convertRecipeCalibration(gain, offset);
    QVERIFY(r);
    QCOMPARE(r->gain, recipeGain);
    QCOMPARE(r->offset, recipeOffset);
    const auto s = conversion::convertSystemCalibration(gain, offset);
    QVERIFY(s);
    QCOMPARE(s->gain, systemGain);
    QCOMPARE(s->offset, systemOffset);
    QCOMPARE(conversion::convertMeterFlow("1.5"), QByteArray("1500"));
}

void TestRestore::plainRecipeRestoreSequence()
{
    RestoreBench b;
    b.writeFile("Recipes.ZC5", CurrentHeader + Labels + recipeLine(3));
    RestoreRecipes(b.context, b.dir.path());

    QList<QByteArray> expected;
    // Entry k - 1 is the parameter that value k goes to. The numbers have gaps: value 6 goes to 13
    // and value 25 to 36.
    const QList<int> numbers{4,  5,  6,  7,  8,  13, 14, 15, 17, 19, 20, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
    for (int k = 1; k <= 25; ++k) {
        expected.append("# W 3 " + QByteArray::number(numbers[k - 1]) + ' ' +
                        QByteArray::number(300 + k));
    }
    // Three follow-ups end the recipe: value 10 goes to 19 and value 4 to 7 a second time, and
    // value 14, already in 25, also goes to 37. Their order is part of the check.
    expected += {"# W 3 19 310", "# W 3 7 304", "# W 3 37 314"};
    QCOMPARE(b.writes(), expected);
    // The unit is identified before the first write, since its answer decides between a plain, a
    // converted and a refused restore.
    QCOMPARE(b.peer.unit().linesHeard().first(), QByteArray("*3"));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(b.statusLog.contains("Restoring Recipe 3"));
    // The log shows that the dots were started and the flag that they were stopped. The flag alone
    // would also pass if they had not run.
    QVERIFY(b.events.log.contains("dots on"));
    QVERIFY(!b.events.dotsRunning);
}

void TestRestore::plainSystemRestoreSequence_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("last");

    QTest::newRow("current file, current unit") << true << 146;
    QTest::newRow("earlier file, earlier unit") << false << 145;
}

void TestRestore::plainSystemRestoreSequence()
{
    QFETCH(bool, current);
    QFETCH(int, last);

    RestoreBench b(current);
    b.writeFile("System.ZC5",
                (current ? CurrentHeader : QByteArray()) + Labels + systemLine({}, last));
    b.port.takeWritten();
    RestoreSystem(b.context, b.dir.path());

    const QList<QByteArray> writes = b.writes();
    // Parameters start at 101, so 146 means 46 writes and 145 means 45. The empty field after the
    // last TAB adds none.
    QCOMPARE(writes.size(), last - 100);
    QCOMPARE(writes.first(), QByteArray("# W 0 101 1101"));
    QCOMPARE(writes.last(),
             "# W 0 " + QByteArray::number(last) + ' ' + QByteArray::number(last + 1000));
    // System writes go out ending in two CRs.
    QVERIFY(b.port.written().contains("# W 0 101 1101\r\r"));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(b.statusLog.contains("Restoring system parameters"));
}

void TestRestore::recipeConversion()
{
    RestoreBench b;
    // Field 10 is the offset and field 11 the gain, the reverse of the argument order of the
    // conversion functions.
    b.writeFile("Recipes.ZC5", Labels + recipeLine(7, {{10, "50"}, {11, "250"}}, 24));
    RestoreRecipes(b.context, b.dir.path());

    const QList<QByteArray> writes = b.writes();
    // 24 values, the three follow-ups, and parameter 36, for which an earlier line has no field.
    QCOMPARE(writes.size(), 24 + 3 + 1);
    QVERIFY(writes.contains("# W 7 19 -2000"));
    QVERIFY(writes.contains("# W 7 20 400"));
    // The follow-up to 19 must repeat the converted offset; sending field 10 as it stands in the
    // file would put 50 over the -2000.
    QCOMPARE(writes.mid(24),
             (QList<QByteArray>{"# W 7 19 -2000", "# W 7 7 704", "# W 7 37 714", "# W 7 36 1"}));
    // The list counts from 0, so index 6 is recipe 7.
    QCOMPARE(b.peer.unit().state().recipes[6].value(36), QByteArray("1"));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
}

void TestRestore::systemConversion()
{
    RestoreBench b;
    b.writeFile("System.ZC5", Labels + systemLine({{102, "1.5"}, {117, "50"}, {118, "250"}}, 145));
    RestoreSystem(b.context, b.dir.path());

    const QList<QByteArray> writes = b.writes();
    QCOMPARE(writes.at(1), QByteArray("# W 0 102 1500"));
    // The offset in 117 cannot be converted without the gain in 118, so both are held back and go
    // out just before 119. After 16 writes for 101 to 116 they take indexes 16 and 17, and 119
    // takes 18.
    const qsizetype at119 = writes.indexOf("# W 0 119 1119");
    // Also catches the -1 of a failed search, and keeps the two lookups below in range.
    QVERIFY(at119 > 2);
    QCOMPARE(writes.at(at119 - 2), QByteArray("# W 0 117 -2000"));
    QCOMPARE(writes.at(at119 - 1), QByteArray("# W 0 118 400"));
    QCOMPARE(writes.count("# W 0 117 -2000"), 1);
    QVERIFY(!writes.contains("# W 0 117 50"));
    // An earlier file ends at 145; the conversion adds 146 with the value 1 after the last value
    // from the file.
    QCOMPARE(writes.last(), QByteArray("# W 0 146 1"));
    QCOMPARE(writes.at(writes.size() - 2), QByteArray("# W 0 145 1145"));
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
}

void TestRestore::refusal_data()
{
    QTest::addColumn<bool>("system");
    QTest::newRow("recipes") << false;
    QTest::newRow("system") << true;
}

void TestRestore::refusal()
{
    QFETCH(bool, system);
    RestoreBench b(false);
    b.writeFile("Recipes.ZC5", CurrentHeader + Labels + recipeLine(1));
    b.writeFile("System.ZC5", CurrentHeader + Labels + systemLine());
    // True restores the recipes only. False runs the system file first and the recipes after it,
    // so each row meets the refusal of its own file.
    const JobOutcome outcome = runRestore(b.context, b.dir.path(), !system);
    QCOMPARE(b.status.text(), QStringLiteral("Please Upgrade ZC05 Unit"));
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.text(), b.status.text());
    QVERIFY(b.writes().isEmpty());
    QVERIFY(!b.events.dotsRunning);
}

void TestRestore::blanksDroppedAndShortRecordsSendNoEmptyWrites()
{
    RestoreBench b;
    // The blank inside "1 2" is dropped, which leaves 12. The record has no values 4, 10 or 14, so
    // the follow-ups have nothing to send.
    b.writeFile("Recipes.ZC5", CurrentHeader + Labels + "7\t1 2\t5\r\n");
    RestoreRecipes(b.context, b.dir.path());
    QCOMPARE(b.writes(), (QList<QByteArray>{"# W 7 4 12", "# W 7 5 5"}));
    // The empty record after the last line end sends nothing and keeps "Finished".
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
}

void TestRestore::fullRestoreStopsAfterFailedSystemRun()
{
    RestoreBench b;
    // The unit stays silent on the write to parameter 110, the tenth of the system run.
    b.peer.unit().faults().at.append({'W', 0, 110, zsim::CommandFault::Silent});
    b.writeFile("Recipes.ZC5", CurrentHeader + Labels + recipeLine(1));
    b.writeFile("System.ZC5", CurrentHeader + Labels + systemLine());
    const JobOutcome outcome = runRestore(b.context, b.dir.path(), false);

    QCOMPARE(b.status.text(), QStringLiteral("Comms error - please check"));
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.text(), b.status.text());
    // Recipe writes would come after the system ones, so a system write in last place also shows
    // that the recipe run sent none.
    QCOMPARE(b.writes().last(), QByteArray("# W 0 110 1110"));
    QVERIFY(!b.events.dotsRunning);
}

void TestRestore::errorReplyIsAFailedWrite()
{
    RestoreBench b;
    // Parameter 8 takes value 5, so the fifth write of recipe 2 gets the error reply.
    b.peer.unit().faults().at.append({'W', 2, 8, zsim::CommandFault::Busy});
    b.writeFile("Recipes.ZC5", CurrentHeader + Labels + recipeLine(2) + recipeLine(3));
    QVERIFY(!RestoreRecipes(b.context, b.dir.path()).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Comms error - please check"));
    // The rest of the record is not sent, the three further writes are, and recipe 3 is not.
    const QList<QByteArray> writes = b.writes();
    QCOMPARE(writes.mid(4),
             (QList<QByteArray>{"# W 2 8 205", "# W 2 19 210", "# W 2 7 204", "# W 2 37 214"}));
}

void TestRestore::missingFile()
{
    RestoreBench b;
    QVERIFY(!runRestore(b.context, b.dir.path(), false).succeeded());
    QCOMPARE(b.status.text(), QStringLiteral("Backup File not found - please check directory"));
    // The missing file ends the run before the unit is contacted: not even the identification
    // request goes out.
    QVERIFY(b.peer.unit().linesHeard().isEmpty());
}

void TestRestore::fileWithoutMarker_data()
{
    QTest::addColumn<bool>("system");
    QTest::newRow("recipes") << false;
    QTest::newRow("system") << true;
}

void TestRestore::fileWithoutMarker()
{
    QFETCH(bool, system);
    RestoreBench b;
    const char* name = system ? "System.ZC5" : "Recipes.ZC5";
    b.writeFile(name, CurrentHeader + "labels\t\r\n1\t2\t3\r\n");
    runRestore(b.context, b.dir.path(), !system);
    QCOMPARE(b.status.text(),
             QStringLiteral("Error - %1 has no @ marker - Restore cancelled").arg(name));
    QVERIFY(b.writes().isEmpty());
    QVERIFY(!b.events.dotsRunning);
}

void TestRestore::unconvertibleCalibrationWritesNothing_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QByteArray>("gain");
    QTest::newRow("recipe, letters") << false << QByteArray("abc");
    // The conversion divides by the gain, so zero is as unusable as letters.
    QTest::newRow("recipe, zero gain") << false << QByteArray("0");
    QTest::newRow("system, letters") << true << QByteArray("x1");
    QTest::newRow("system, empty") << true << QByteArray("");
}

void TestRestore::unconvertibleCalibrationWritesNothing()
{
    QFETCH(bool, system);
    QFETCH(QByteArray, gain);
    RestoreBench b;
    if (system) {
        // The values 101 to 116 stand before the bad 118. That none of them is sent shows that the
        // calibration is checked ahead of the first write.
        b.writeFile("System.ZC5", Labels + systemLine({{118, gain}}, 145));
        QVERIFY(!RestoreSystem(b.context, b.dir.path()).succeeded());
        QVERIFY(b.status.text().startsWith("Error - system moisture gain or offset"));
        QVERIFY(b.writes().isEmpty());
    } else {
        // Recipe 1 keeps 110 and 111 in fields 10 and 11, which convert. Recipes are checked one
        // by one, so a bad one does not hold back those before it.
        b.writeFile("Recipes.ZC5",
                    Labels + recipeLine(1, {}, 24) + recipeLine(2, {{11, gain}}, 24));
        QVERIFY(!RestoreRecipes(b.context, b.dir.path()).succeeded());
        QVERIFY(b.status.text().startsWith("Error - recipe 2 moisture gain or offset"));
        // Recipe 1 was restored; nothing of recipe 2 was.
        QVERIFY(!b.writes().isEmpty());
        for (const QByteArray& w : b.writes()) {
            QVERIFY2(w.startsWith("# W 1 "), w.constData());
        }
    }
}

void TestRestore::backupThenRestoreGivesTheSameUnit()
{
    // Back up a unit with 4 recipes ...
    TestBench source;
    SimPeer sourceUnit(zsim::UnitState::makeDefault(true, 4));
    source.port.setPeer(&sourceUnit);
    QTemporaryDir dir;
    QVERIFY(
        runBackup(source.context, {dir.path(), false, [](int) { return true; }, 99}).succeeded());
    QCOMPARE(source.status.text(), QStringLiteral("Finished"));

    // ... and restore it into a unit that holds other settings.
    TestBench target;
    zsim::UnitState other = zsim::UnitState::makeDefault(true, 0);
    // With zeros everywhere, a system parameter that the restore skipped would stand out in the
    // final comparison of the two units.
    for (auto& value : other.system) {
        value = "0";
    }
    SimPeer targetUnit(other);
    target.port.setPeer(&targetUnit);
    QVERIFY(runRestore(target.context, dir.path(), false).succeeded());
    QCOMPARE(target.status.text(), QStringLiteral("Finished"));
    // Every field of both files was a step (the system line's empty last field too), and the
    // count ended at its total.
    const JobProgress& last = target.events.reports.last();
    // 46 system values, the empty field and 25 values for each of 4 recipes make 147. Follow-up
    // writes and recipe numbers are not counted as steps.
    QCOMPARE(last.done, 46 + 1 + 4 * 25);
    QCOMPARE(last.total, last.done);
    // Compares the whole state, so it also covers parameters that are reached only through the
    // follow-ups.
    QCOMPARE(targetUnit.unit().state().toJson(), sourceUnit.unit().state().toJson());
}

// Needs no display, as the guiless main creates no GUI application. The moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
