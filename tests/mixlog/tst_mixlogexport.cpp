// The mix log as CSV, in both styles, and its statistics per recipe, against bytes and numbers
// worked out by hand.

#include "FileSizeLimit.h"
#include "MixLogExpectations.h"
#include "TestFiles.h"
#include "WhyNot.h"

#include "mixlog/MixLogCsv.h"
#include "mixlog/MixLogReader.h"
#include "mixlog/MixLogStats.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

QByteArray head(const QByteArray& titles)
{
    return sectionHeadWithTitles(titles);
}

// Two downloads of a CR LF unit, the second one batch longer; an unknown column "Note", a
// decimal comma, a degree sign in Latin-1 and cells that need quotes or look like formulas.
const QByteArray ExportLog =
    head("Batch No./Recipe No. Control Method\tFinal %\tTotal Water\tNote") +
    "\n0412/03 Auto\t6.61\t90,2\t25\xB0"
    "C\r\n"
    "\n0413/03 Auto, wet\t-0.5\t\t=1+2\r\n" +
    head("Batch No./Recipe No. Control Method\tFinal %\tTotal Water\tNote") +
    "\n0412/03 Auto\t6.61\t90,2\t25\xB0"
    "C\r\n"
    "\n0413/03 Auto, wet\t-0.5\t\t=1+2\r\n"
    "\n0414/07 Preset\t1,25\t100\tsay \"hi\"; ok\r\n";

// Recipe 3 three times (one Calc Target % empty), recipe 12 once with a decimal comma, recipe 5
// with Final % and Total Water empty, and a batch cell that names no recipe.
const QByteArray StatsLog = head("Batch No./Recipe No. Control Method\tCalc Target %\tFinal %\t"
                                 "Total Water") +
                            "0001/03 Auto\t6.10\t6.00\t100.0\r\n"
                            "0002/03 Auto\t6.20\t6.40\t110.0\r\n"
                            "0003/03 Auto\t\t6.20\t\r\n"
                            "0004/12 Calc\t6.4\t6,5\t96.0\r\n"
                            "0005/05 Auto\t6.0\t\t\r\n"
                            "Test batch\t6.30\t6.30\t90.0\r\n";

MixLog read(const QByteArray& bytes)
{
    Result<MixLog> log = readMixLog(bytes);
    if (!log) {
        qFatal("fixture not read: %s", qPrintable(log.text()));
    }
    return std::move(log).value();
}

} // namespace

class TestMixLogExport : public QObject
{
    Q_OBJECT
private slots:
    void csvBytes_data();
    void csvBytes();
    void csvOfALogWithoutRecords();
    void savedFileIsReplacedOnlyWhole();
    void statsByRecipe();
};

void TestMixLogExport::csvBytes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("csv");

    QTest::newRow("comma and point")
        << int(CsvStyle::CommaPoint)
        << QByteArray("\xEF\xBB\xBF"
                      "Batch,Recipe,Method,Batch No./Recipe No. Control Method,Final %,"
                      "Total Water,Note\r\n"
                      "0412,03,Auto,0412/03 Auto,6.61,90.2,25\xC2\xB0"
                      "C\r\n"
                      "0413,03,\"Auto, wet\",\"0413/03 Auto, wet\",-0.5,,'=1+2\r\n"
                      "0414,07,Preset,0414/07 Preset,1.25,100,\"say \"\"hi\"\"; ok\"\r\n");
    QTest::newRow("semicolon and decimal comma")
        << int(CsvStyle::SemicolonComma)
        << QByteArray("\xEF\xBB\xBF"
                      "Batch;Recipe;Method;Batch No./Recipe No. Control Method;Final %;"
                      "Total Water;Note\r\n"
                      "0412;03;Auto;0412/03 Auto;6,61;90,2;25\xC2\xB0"
                      "C\r\n"
                      "0413;03;Auto, wet;0413/03 Auto, wet;-0,5;;'=1+2\r\n"
                      "0414;07;Preset;0414/07 Preset;1,25;100;\"say \"\"hi\"\"; ok\"\r\n");
}

void TestMixLogExport::csvBytes()
{
    QFETCH(int, style);
    QFETCH(QByteArray, csv);
    QCOMPARE(mixLogCsv(read(ExportLog), CsvStyle(style)), csv);
}

void TestMixLogExport::csvOfALogWithoutRecords()
{
    QCOMPARE(
        mixLogCsv(read(head("Final %\tBatch No./Recipe No. Control Method")), CsvStyle::CommaPoint),
        QByteArray("\xEF\xBB\xBF"
                   "Batch,Recipe,Method,Final %,Batch No./Recipe No. Control Method\r\n"));
}

void TestMixLogExport::savedFileIsReplacedOnlyWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Mix.csv");
    const MixLog log = read(ExportLog);
    const QByteArray csv = mixLogCsv(log, CsvStyle::CommaPoint);

    writeFile(path, "the earlier export\r\n");
    const Result<void> saved = saveMixLogCsv(log, CsvStyle::CommaPoint, path);
    QVERIFY2(saved, qPrintable(whyNot(saved)));
    QCOMPARE(readFile(path), csv);

#ifdef Q_OS_LINUX
    {
        // A disk that fills up halfway through the new file.
        const FileSizeLimit limit(rlim_t(csv.size() / 2));
        const Result<void> cut = saveMixLogCsv(log, CsvStyle::SemicolonComma, path);
        QVERIFY(!cut);
        QCOMPARE(cut.kind(), FailureKind::DiskWrite);
        QVERIFY2(cut.text().startsWith("cannot write " + path + ": "), qPrintable(cut.text()));
    }
    QCOMPARE(readFile(path), csv);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Mix.csv"});
#endif

    const QString noFolder = dir.filePath("none/Mix.csv");
    const Result<void> unwritten = saveMixLogCsv(log, CsvStyle::CommaPoint, noFolder);
    QVERIFY(!unwritten);
    QCOMPARE(unwritten.kind(), FailureKind::DiskWrite);
    QVERIFY2(unwritten.text().startsWith("cannot write " + noFolder + ": "),
             qPrintable(unwritten.text()));
}

// Worked out by hand:
// recipe 3: Final 6.00, 6.40, 6.20: mean 6.20, SD sqrt((0.04 + 0.04 + 0) / 2) = 0.2;
//   Final - Calc Target -0.10, 0.20 (the third has no target): mean 0.05,
//   SD sqrt((0.0225 + 0.0225) / 1) = 0.212132; Total Water 100, 110: mean 105, SD sqrt(50).
// recipe 5: no Final %, no Total Water: a batch without values.
// recipe 12: one batch, no SD.
// all: Final 6.00 6.40 6.20 6.50 6.30: mean 6.28, squares 0.0784 + 0.0144 + 0.0064 + 0.0484 +
//   0.0004 = 0.148, SD sqrt(0.037); deviations -0.1 0.2 0.1 0: mean 0.05, SD sqrt(0.05 / 3);
//   water 100 110 96 90: mean 99, squares 1 + 121 + 9 + 81 = 212, SD sqrt(212 / 3).
void TestMixLogExport::statsByRecipe()
{
    const QList<RecipeStats> stats = mixLogStats(read(StatsLog));
    QCOMPARE(stats.size(), 4);

    const RecipeStats& r3 = stats[0];
    QCOMPARE(r3.recipe.value_or(-1), 3);
    QCOMPARE(r3.batches, 3);
    QCOMPARE(r3.finalPercent.count, 3);
    QCOMPARE(*r3.finalPercent.mean, 6.2);
    QCOMPARE(*r3.finalPercent.deviation, 0.2);
    QCOMPARE(*r3.finalPercent.min, 6.0);
    QCOMPARE(*r3.finalPercent.max, 6.4);
    QCOMPARE(r3.offTarget.count, 2);
    QCOMPARE(*r3.offTarget.mean, 0.05);
    QCOMPARE(*r3.offTarget.deviation, 0.212132034355964);
    QCOMPARE(*r3.offTarget.min, -0.1);
    QCOMPARE(*r3.offTarget.max, 0.2);
    QCOMPARE(r3.totalWater.count, 2);
    QCOMPARE(*r3.totalWater.mean, 105.0);
    QCOMPARE(*r3.totalWater.deviation, 7.07106781186548);

    const RecipeStats& r5 = stats[1];
    QCOMPARE(r5.recipe.value_or(-1), 5);
    QCOMPARE(r5.batches, 1);
    QCOMPARE(r5.finalPercent.count, 0);
    QVERIFY(!r5.finalPercent.mean && !r5.finalPercent.min && !r5.finalPercent.max);
    QCOMPARE(r5.offTarget.count, 0);
    QCOMPARE(r5.totalWater.count, 0);

    const RecipeStats& r12 = stats[2];
    QCOMPARE(r12.recipe.value_or(-1), 12);
    QCOMPARE(r12.finalPercent.count, 1);
    QCOMPARE(*r12.finalPercent.mean, 6.5);
    QVERIFY(!r12.finalPercent.deviation);
    QCOMPARE(*r12.offTarget.mean, 0.1);
    QCOMPARE(*r12.totalWater.max, 96.0);

    const RecipeStats& all = stats[3];
    QVERIFY(!all.recipe);
    QCOMPARE(all.batches, 6);
    QCOMPARE(all.finalPercent.count, 5);
    QCOMPARE(*all.finalPercent.mean, 6.28);
    QCOMPARE(*all.finalPercent.deviation, 0.192353840616713);
    QCOMPARE(*all.finalPercent.min, 6.0);
    QCOMPARE(*all.finalPercent.max, 6.5);
    QCOMPARE(all.offTarget.count, 4);
    QCOMPARE(*all.offTarget.mean, 0.05);
    QCOMPARE(*all.offTarget.deviation, 0.129099444873581);
    QCOMPARE(all.totalWater.count, 4);
    QCOMPARE(*all.totalWater.mean, 99.0);
    QCOMPARE(*all.totalWater.deviation, 8.40634680861233);
}

QTEST_GUILESS_MAIN(TestMixLogExport)
#include "tst_mixlogexport.moc"
