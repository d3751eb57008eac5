// A log that zcv-sim sent twice, downloaded by zcv mixlog into one file in real time, then
// exported and summed up by zcv mixlog-export and mixlog-stats. Each download spends its whole
// 40 s window, so this is the one real-time case of the two commands.

#include "MixLog.h"
#include "ProgramRun.h"
#include "SimProcess.h"
#include "TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// A download takes about 44 s: the presence check, the log window and the waits around it.
Run runZcv(const QStringList& arguments)
{
    return runProgram(QStringLiteral(ZCV_PATH), arguments, QProcessEnvironment::systemEnvironment(),
                      70000);
}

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
    SimProcess sim(
        {"--mix-log-records", QString::number(Records), "--crlf", "--mix-log-empty-cells"});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString log = dir.filePath("Mix.txt");
    for (int download = 0; download < 2; ++download) {
        const Run r = runZcv({"mixlog", "--port", sim.devicePath(), "--file", log});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith("Mix log captured - file closed\n"), qPrintable(r.out));
    }
    const QString counts = "24 records read, 12 repeats skipped, 0 lines not read\n";

    const QString csvPath = dir.filePath("Mix.csv");
    const Run exported = runZcv({"mixlog-export", log, "--csv", csvPath, "--semicolon"});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.err, counts);
    QByteArray rows;
    for (const QByteArray& record : zsim::makeMixLog(Records, true)) {
        rows += semicolonRow(record);
    }
    const QByteArray csv = readFile(csvPath);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "Batch;Recipe;Method;Batch No./Recipe No. Control Method;Dry Moisture "
                           "%;Calc Target %;Final %;"));
    QCOMPARE(csv.mid(csv.indexOf("\r\n") + 2), rows);

    // Batches 1 to 12 are of recipes 2 to 10, 1, 2 and 3 (1 + batch % 10).
    const Run stats = runZcv({"mixlog-stats", log});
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
    QCOMPARE(sim.errorOutput(), QString());
}

QTEST_GUILESS_MAIN(TestMixLogDataLine)
#include "tst_mixlogdataline.moc"
