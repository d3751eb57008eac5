// Damaged and hostile backup files in the restore: each run ends with a message, closes its
// file, writes nothing of what it could not read, and takes bounded time and memory.

#include "BadInputFiles.h"
#include "SimPeer.h"
#include "TestBench.h"

#include "backup/BackupFiles.h"
#include "backup/RestoreRuns.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Feeds unreadable, oversized and malformed backup files to the recipe and system restores and
// checks that each run fails in a controlled way. One table holds a row per file with the expected
// status text, the number of write commands and their common beginning. A single test body writes
// the file, runs the matching restore against a simulated current unit and checks these values
// along with open descriptors, elapsed time and peak memory. The header makes the records current
// format, so no conversion takes part in the write counts.
const QByteArray Header = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n";
// One line of labels and the @ line; whatever a row appends to this is read as records.
const QByteArray Marker = "Recipe No.\tFirst Mix Time\t\r\n@\r\n";
constexpr qint64 HundredMB = 100 * 1000 * 1000;
constexpr qint64 OneMB = 1000 * 1000;

// The recipe number is passed as bytes so that a row can put in 0, 100 or letters. Value k is
// simply k.
QByteArray recipeLine(const QByteArray& recipe, const QMap<int, QByteArray>& replaced = {})
{
    QByteArray line = recipe;
    for (int k = 1; k <= 25; ++k) {
        line += '\t' + replaced.value(k, QByteArray::number(k));
    }
    return line + "\r\n";
}

QString noMarker(const char* file)
{
    return QStringLiteral("Error - %1 has no @ marker - Restore cancelled").arg(file);
}

// The limit applies to a single value, not to the line or the file.
QString tooLong(const char* file)
{
    return QStringLiteral("Error - %1 has a value longer than 256 characters - Restore cancelled")
        .arg(file);
}

} // namespace

class TestRestoreBadInput : public QObject
{
    Q_OBJECT
private slots:
    void badFile_data();
    void badFile();
};

// A complete current recipe makes 28 writes: 25 values and 3 follow-ups. The beginnings end in a
// space where a longer number could otherwise match, so "# W 1 " does not accept recipe 10.
void TestRestoreBadInput::badFile_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<FileCase>("file");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("writes");         // write commands the unit hears
    QTest::addColumn<QByteArray>("writeTo"); // what every one of them begins with

    QTest::newRow("recipes: empty")
        << false << fileOf({}) << noMarker(RecipeFileName) << 0 << QByteArray();
    QTest::newRow("recipes: binary garbage") << false << fileOf(binaryGarbage(64 * 1024, false))
                                             << noMarker(RecipeFileName) << 0 << QByteArray();
    QTest::newRow("recipes: no marker")
        << false << fileOf(Header + "Recipe No.\t\r\n" + recipeLine("1"))
        << noMarker(RecipeFileName) << 0 << QByteArray();
    QTest::newRow("recipes: 100 MB without marker")
        << false << fileOf(Header, HundredMB) << noMarker(RecipeFileName) << 0 << QByteArray();
    // The value consists of digits only, so its length is the only reason to refuse it.
    QTest::newRow("recipes: 100 MB value")
        << false << fileOf(Header + Marker + "1\t", HundredMB, '5') << tooLong(RecipeFileName) << 0
        << QByteArray();
    // The recipe before the damaged line is restored; nothing of the damaged one is.
    QTest::newRow("recipes: 1 MB line")
        << false << fileOf(Header + Marker + recipeLine("1") + "2\t", OneMB, 'x', "\r\n")
        << tooLong(RecipeFileName) << 28 << QByteArray("# W 1 ");
    // Recipe 0 would write into the system parameters 1 to 25.
    QTest::newRow("recipes: recipe 0")
        << false << fileOf(Header + Marker + recipeLine("0"))
        << "Error - recipe number 0 is not from 1 to 99 - Restore cancelled" << 0 << QByteArray();
    QTest::newRow("recipes: recipe 100")
        << false << fileOf(Header + Marker + recipeLine("100"))
        << "Error - recipe number 100 is not from 1 to 99 - Restore cancelled" << 0 << QByteArray();
    // Recipe 3 is written in full before the next line is looked at, hence 28 writes and then the
    // error.
    QTest::newRow("recipes: non-numeric recipe number")
        << false << fileOf(Header + Marker + recipeLine("3") + recipeLine("abc"))
        << "Error - recipe number abc is not from 1 to 99 - Restore cancelled" << 28
        << QByteArray("# W 3 ");
    // Only what a restore writes is held: the first values of a line, the first lines of a file.
    QTest::newRow("recipes: 100 MB line of TABs")
        << false << fileOf(Header + Marker + "1", HundredMB, '\t') << "Comms error - please check"
        << 1 << QByteArray("# W 1 4 ");
    // The limit counts lines, not different recipes: all 1000 lines name recipe 1. Each of the
    // first 999 sends its single value, 5, to parameter 4, and the next line ends the run.
    QTest::newRow("recipes: 1000 lines")
        << false << fileOf(Header + Marker + QByteArray("1\t5\r\n").repeated(1000))
        << "Error - Recipes.ZC5 has more than 999 recipe lines - Restore cancelled" << 999
        << QByteArray("# W 1 4 5");
    // Which error comes first depends on the generated bytes, so the status is a placeholder that
    // the test body checks by its beginning and end only.
    QTest::newRow("recipes: binary garbage after the marker")
        << false << fileOf(Header + Marker + binaryGarbage(64 * 1024, true)) << "<an error>" << 0
        << QByteArray();
    // Values are the controller's business: written as they stand, and refused by it.
    QTest::newRow("recipes: non-numeric values")
        << false << fileOf(Header + Marker + recipeLine("4", {{2, "abc"}, {5, "1,5x"}}))
        << "Comms error - please check" << 5 << QByteArray("# W 4 ");

    QTest::newRow("system: empty")
        << true << fileOf({}) << noMarker(SystemFileName) << 0 << QByteArray();
    QTest::newRow("system: binary garbage") << true << fileOf(binaryGarbage(64 * 1024, false))
                                            << noMarker(SystemFileName) << 0 << QByteArray();
    QTest::newRow("system: 100 MB without marker")
        << true << fileOf(Header, HundredMB) << noMarker(SystemFileName) << 0 << QByteArray();
    // Fields 1 and 2 go to parameters 101 and 102 before the oversized third field stops the run.
    // Unlike a recipe line, a system line is thus partly written.
    QTest::newRow("system: 1 MB field")
        << true << fileOf(Header + Marker + "1\t2\t", OneMB, 'z', "\t\r\n")
        << tooLong(SystemFileName) << 2 << QByteArray("# W 0 10");
    // The first field is empty but still written, to 101. The run fails on that write, so the
    // other TABs cause no more.
    QTest::newRow("system: 100 MB of TABs")
        << true << fileOf(Header + Marker, HundredMB, '\t') << "Comms error - please check" << 1
        << QByteArray("# W 0 101 ");
    // The refused a ends the run, so b is not sent to 102.
    QTest::newRow("system: non-numeric fields")
        << true << fileOf(Header + Marker + "a\tb\t\r\n") << "Comms error - please check" << 1
        << QByteArray("# W 0 101 a");
}

void TestRestoreBadInput::badFile()
{
    QFETCH(bool, system);
    QFETCH(FileCase, file);
    QFETCH(QString, status);
    QFETCH(int, writes);
    QFETCH(QByteArray, writeTo);

    QTemporaryDir dir;
    writeLargeFile(backupFilePath(dir.path(), system ? SystemFileName : RecipeFileName), file);
    TestBench bench;
    SimPeer peer(zsim::UnitState::makeDefault(true, 0));
    bench.port.setPeer(&peer);
    // Both baselines are taken after the file is written and the bench is built, so the checks
    // below count only what the restore itself uses.
    const qsizetype descriptors = openDescriptors();
    const qint64 memory = peakMemoryMiB();
    QElapsedTimer timer;
    timer.start();

    const JobOutcome outcome = system ? RestoreSystem(bench.context, dir.path())
                                      : RestoreRecipes(bench.context, dir.path());

    // The placeholder accepts an error text of the usual form, whatever its cause.
    if (status == "<an error>") {
        QVERIFY2(bench.status.text().startsWith("Error - ") &&
                     bench.status.text().endsWith(" - Restore cancelled"),
                 qPrintable(bench.status.text()));
    } else {
        QCOMPARE(bench.status.text(), status);
    }
    QVERIFY(!outcome.succeeded());
    QCOMPARE(outcome.text(), bench.status.text());
    QVERIFY(!bench.events.dotsRunning);
    // An equal count shows that the backup file was closed again, also when the run ended early.
    QCOMPARE(openDescriptors(), descriptors);
    // Read in blocks, never held whole: a 100 MB file takes seconds and a few MiB.
    QVERIFY2(timer.elapsed() < 60'000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(peakMemoryMiB() - memory < 64, qPrintable(QString::number(peakMemoryMiB() - memory)));

    const QList<QByteArray> heard = peer.writesHeard();
    QCOMPARE(heard.size(), writes);
    // Rows that expect no writes have an empty beginning, but the size check above has already
    // shown that there is nothing to loop over.
    for (const QByteArray& line : heard) {
        QVERIFY2(line.startsWith(writeTo), line.constData());
    }
}

QTEST_GUILESS_MAIN(TestRestoreBadInput)
#include "tst_restorebadinput.moc"
