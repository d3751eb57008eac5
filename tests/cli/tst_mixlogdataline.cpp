// A log that the unit sent twice, downloaded by zcv mixlog into one file, then exported and
// summed up by zcv mixlog-export and mixlog-stats: each batch once. zcv runs in process, on
// the unit zcv-sim would be with the same options and on the virtual clock, so its two 40 s log
// windows cost no real time (tst_mixlogline and tst_deviceservermixlog spend them for real).

#include "BufferConsole.h"
#include "MixLog.h"
#include "PortOnLine.h"
#include "SimOptions.h"
#include "SimPeer.h"
#include "TestFiles.h"
#include "VirtualClock.h"
#include "Zcv.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// A record of the simulator as a row of the semicolon export: batch, recipe and method in
// front, decimal commas. Every cell but the first is a number or empty.
QByteArray semicolonRow(const QByteArray& record)
{
    QList<QByteArray> cells = record.split('\t');
    const QList<QByteArray> batch = cells.first().split(' ');
    const QList<QByteArray> numbers = batch.first().split('/');
    for (qsizetype i = 1; i < cells.size(); ++i) {
        cells[i].replace('.', ',');
    }
    return (QList<QByteArray>{numbers[0], numbers[1], batch[1]} + cells).join(';') + "\r\n";
}

// What a run of zcv ended with and wrote.
struct ZcvResult
{
    int exitCode;
    QString out;
    QString err;
};

} // namespace

class TestMixLogDataLine : public QObject
{
    Q_OBJECT
private slots:
    void logSentTwiceGivesEachBatchOnce();
};

void TestMixLogDataLine::logSentTwiceGivesEachBatchOnce()
{
    constexpr int Records = 12;
    const auto config =
        zsim::parseSimOptions({"zcv-sim", "--mix-log-records", QString::number(Records), "--crlf",
                               "--mix-log-empty-cells"});
    QVERIFY(std::holds_alternative<zsim::SimConfig>(config));
    SimPeer peer(std::get<zsim::SimConfig>(config).unit);
    VirtualClock clock;
    FakeSerialPort port(clock);
    port.setPeer(&peer);
    QTemporaryDir dir;
    const auto zcv = [&](const QStringList& arguments) {
        BufferConsole io;
        cli::CliEnvironment env{
            io.console, dir.filePath("config.ini"), {}, test::portOnLine(port), &clock};
        const int status = cli::runZcv(arguments, env);
        return ZcvResult{status, io.output(), io.errors()};
    };

    const QString log = dir.filePath("Mix.txt");
    for (int download = 0; download < 2; ++download) {
        const ZcvResult r = zcv({"mixlog", "--port", "/dev/ttyZCV", "--file", log});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith("Mix log captured - file closed\n"), qPrintable(r.out));
    }
    // Nothing but the two downloads' requests reached the unit.
    QCOMPARE(peer.unit().linesHeard(), QList<QByteArray>({"*3", "*4", "*3", "*4"}));
    const QString counts = "24 records read, 12 repeats skipped, 0 lines not read\n";

    const QString csvPath = dir.filePath("Mix.csv");
    const ZcvResult exported = zcv({"mixlog-export", log, "--csv", csvPath, "--semicolon"});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.err, counts);
    QByteArray rows;
    for (const QByteArray& record : zsim::makeMixLog(Records, {.emptyCells = true})) {
        rows += semicolonRow(record);
    }
    const QByteArray csv = readFile(csvPath);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "Batch;Recipe;Method;Batch No./Recipe No. Control Method;Dry Moisture "
                           "%;Calc Target %;Final %;"));
    QCOMPARE(csv.mid(csv.indexOf("\r\n") + 2), rows);

    // Batches 1 to 12 are of recipes 2 to 10, 1, 2 and 3 (1 + batch % 10).
    const ZcvResult stats = zcv({"mixlog-stats", log});
    QCOMPARE(stats.exitCode, 0);
    QCOMPARE(stats.err, counts);
    const QStringList lines = stats.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines[0].startsWith("RECIPE  COUNT  FINAL_MEAN"));
    QStringList recipeCounts;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QRegularExpression(" +"));
        QCOMPARE(cells.size(), 10);
        recipeCounts.append(cells[0] + ':' + cells[1]);
    }
    QCOMPARE(recipeCounts, (QStringList{"1:1", "2:2", "3:2", "4:1", "5:1", "6:1", "7:1", "8:1",
                                        "9:1", "10:1", "All:12"}));
}

QTEST_GUILESS_MAIN(TestMixLogDataLine)
#include "tst_mixlogdataline.moc"
