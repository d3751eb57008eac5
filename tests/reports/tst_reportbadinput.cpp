// Damaged and hostile backup files in both report jobs: each ends with a message or a report,
// closes every file, keeps an earlier report unless a new one is written, and takes bounded
// time and memory.

#include "BadInputFiles.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "reports/ReportJob.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Begins with "Zelto-", which makes the recipe reader take the file in its current layout.
const QByteArray Header = "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n";
// Ends with the marker line, so whatever a row appends lands among the values.
const QByteArray Labels = "Recipe No.\tFirst Mix Time\tCement timeout\t\r\n@\r\n";
const QByteArray EarlierReport = "an earlier report";
// 100,000,000 bytes are about 95 MiB, so a job that loaded such a file whole would break the 64
// MiB bound in badFile().
constexpr qint64 HundredMB = 100 * 1000 * 1000;
constexpr qint64 OneMB = 1000 * 1000;

} // namespace

class TestReportBadInput : public QObject
{
    Q_OBJECT
private slots:
    void badFile_data();
    void badFile();
};

void TestReportBadInput::badFile_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<FileCase>("file");
    QTest::addColumn<QString>("status");      // %1: the backup file's name
    QTest::addColumn<QByteArray>("inReport"); // what the new report shows, if one is written

    const QString noMarker = QStringLiteral("Error - %1 has no @ marker - Report cancelled");
    const QString tooLarge =
        QStringLiteral("Error - %1 is too large for a backup file - Report cancelled");
    for (const bool system : {false, true}) {
        const char* kind = system ? "system: " : "recipes: ";
        // Starts a row such as "system: empty" and fills its first column, so each use below
        // streams the other three: file, status and inReport.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(kind) + QLatin1String(name)))
                   << system;
        };
        // An empty last column means that no report is written and the earlier one must survive.
        row("empty") << fileOf({}) << noMarker << QByteArray();
        row("binary garbage") << fileOf(binaryGarbage(64 * 1024, false)) << noMarker
                              << QByteArray();
        row("no marker") << fileOf(Header + "Recipe No.\t\r\n1\t2\t\r\n") << noMarker
                         << QByteArray();
        row("100 MB") << fileOf(Header + Labels, HundredMB, '7') << tooLarge << QByteArray();
        // The earlier report holds no line end, so finding one is enough to show that a new report
        // replaced it.
        row("binary garbage after the marker")
            << fileOf(Header + Labels + binaryGarbage(64 * 1024, true)) << "Finished"
            << QByteArray("\r\n");
        // This file must still be read, unlike the 100 MB one, and a run of 1000 letters shows
        // that the long field reached the report.
        row("1 MB line") << fileOf(Header + Labels + "1\t", OneMB, 'w', "\t3\t\r\n") << "Finished"
                         << QByteArray(1000, 'w');
        // A field that is no number is printed as it stands.
        row("non-numeric fields") << fileOf(Header + Labels + "1\tabc\t1.2.3\t\r\n") << "Finished"
                                  << QByteArray("abc");
    }
}

void TestReportBadInput::badFile()
{
    QFETCH(bool, system);
    QFETCH(FileCase, file);
    QFETCH(QString, status);
    QFETCH(QByteArray, inReport);

    QTemporaryDir dir;
    const QString source = dir.filePath(system ? "System.ZC5" : "Recipes.ZC5");
    const QString report = dir.filePath(system ? "FSystem.txt" : "FRecipe.txt");
    writeLargeFile(source, file);
    {
        // The block closes this file before the job runs, which flushes its text to disk and keeps
        // it out of the descriptor count.
        QFile earlier(report);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(EarlierReport);
    }
    TestBench bench;
    bench.prompts.openAnswers = {source};
    bench.prompts.saveAnswers = {report};
    // Taken after the files and the bench are set up, so that the differences below come from the
    // job alone.
    const qsizetype descriptors = openDescriptors();
    const qint64 memory = peakMemoryMiB();
    QElapsedTimer timer;
    timer.start();

    (system ? runSystemReport : runRecipeReport)(bench.context);

    // The file name replaces %1 in the error texts; "Finished" has no %1 and stays as it is.
    QCOMPARE(bench.status.text(), status.arg(QFileInfo(source).fileName()));
    QCOMPARE(openDescriptors(), descriptors);
    QVERIFY2(timer.elapsed() < 30'000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(peakMemoryMiB() - memory < 64, qPrintable(QString::number(peakMemoryMiB() - memory)));
    if (inReport.isEmpty()) {
        QCOMPARE(readFile(report), EarlierReport);
    } else {
        QVERIFY(readFile(report).contains(inReport));
    }
}

QTEST_GUILESS_MAIN(TestReportBadInput)
#include "tst_reportbadinput.moc"
