// The report jobs as the window and zcv run them: dialogs, files, page control, status line.

#include "TestBench.h"
#include "TestFiles.h"

#include "reports/RecipeReport.h"
#include "reports/ReportJob.h"
#include "reports/SystemReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace zcv;
using namespace zcv::test;

namespace {

const QByteArray RecipeFile = "Zelto-Control V 5.03\r\n"
                              "Recipe No.\tFirst Mix Time\tCement timeout\tPre-wet water\t\r\n"
                              "@\r\n"
                              "1\t30\t120\t255\r\n";
// The recipe file's report, which the reader and writer tests check byte for byte; here the
// job must write it unchanged.
QByteArray recipeReportText(bool decimalComma)
{
    const QByteArray text = recipeReport(RecipeFile, decimalComma).value();
    // The expected text comes from the same function that the job may use, so one row is checked
    // against fixed text first. If it differs, the result is a text that no report equals, and the
    // comparison in the calling test fails.
    const QByteArray scaled =
        decimalComma ? "\r\nPre-wet water\t25,5\r\n" : "\r\nPre-wet water\t25.5\r\n";
    return text.contains(scaled) ? text : QByteArray("<unexpected report>");
}

// Has no header line: the labels come first. The values 2 and 5 become "Timed" and 0.005 in the
// report.
const QByteArray SystemFile = "Water mode\tMeter flow\t\r\n@\r\n2\t5\t\r\n";

// What the window showed when a dialog came up.
struct DialogSeen
{
    // Both members are copies, so they keep the state at the moment of the dialog while the job
    // goes on to change the status line.
    FileChoice choice;
    QString status;
};

// Answers the two dialogs like ScriptedPrompts and notes the window's state at each.
class WatchingPrompts final : public UserPrompts
{
public:
    // Keeps a reference, so the status line must outlive the prompts.
    explicit WatchingPrompts(StatusLine& status) : status_(status) {}

    void inform(const QString&) override {}
    // Refuses, so a job that asked for a confirmation would not get one here.
    bool confirmOkCancel(const QString&) override { return false; }
    QString chooseOpenFile(const FileChoice& choice) override
    {
        seen.append({choice, status_.text()});
        return openAnswer;
    }
    QString chooseSaveFile(const FileChoice& choice) override
    {
        seen.append({choice, status_.text()});
        return saveAnswer;
    }

    // An empty answer, which is also the initial value of both, stands for a cancelled dialog.
    QString openAnswer;
    QString saveAnswer;
    // In the order in which the dialogs came up. It is not emptied by start(), so a second job on
    // the same bench adds to it.
    QList<DialogSeen> seen;

private:
    StatusLine& status_;
};

// A bench whose prompts answer with the given source and report paths.
struct ReportBench : TestBench
{
    // The base class is built first, then watching, then job, which is handed parts of both. Keep
    // watching declared before job: members are initialized in the order of their declaration, not
    // in the order written here.
    ReportBench() : watching(status), job{link, status, watching, events, run} {}

    JobOutcome start(JobOutcome (*reportJob)(JobContext&), const QString& source,
                     const QString& report)
    {
        watching.openAnswer = source;
        watching.saveAnswer = report;
        // Leaves a text for the job to clear, then empties the log, so that statusLog holds just
        // what the job itself sets.
        status.set(QStringLiteral("earlier text"));
        statusLog.clear();
        return reportJob(job);
    }

    WatchingPrompts watching;
    JobContext job;
};

} // namespace

class TestReportJob : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init();

    void dialogsOfEachJob_data();
    void dialogsOfEachJob();
    void writesTheReport();
    void decimalCommaOfTheRun();
    void replacesAnExistingReport();
    void cancelledDialogs_data();
    void cancelledDialogs();
    void neverReplacesTheBackupFile_data();
    void neverReplacesTheBackupFile();
    void reportThatCannotBeCreated();
    void sourceThatCannotBeRead_data();
    void sourceThatCannotBeRead();
    void reportThatCannotBeWritten();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }

    // Held by pointer so that init() can replace it; the old folder is then deleted with its
    // files, and no row sees the files of another.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestReportJob::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestReportJob::dialogsOfEachJob_data()
{
    QTest::addColumn<bool>("recipe");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("reportName");
    QTest::newRow("recipe") << true << "Recipes"
                            << "FRecipe";
    QTest::newRow("system") << false << "System"
                            << "FSystem";
}

void TestReportJob::dialogsOfEachJob()
{
    QFETCH(bool, recipe);
    QFETCH(QString, sourceName);
    QFETCH(QString, reportName);
    ReportBench bench;
    writeFile(path("in.ZC5"), recipe ? RecipeFile : SystemFile);
    const JobOutcome outcome =
        bench.start(recipe ? runRecipeReport : runSystemReport, path("in.ZC5"), path("out.txt"));
    QVERIFY(outcome.succeeded());
    QCOMPARE(outcome.text(), QStringLiteral("Finished"));

    QCOMPARE(bench.watching.seen.size(), 2);
    const DialogSeen& open = bench.watching.seen[0];
    QCOMPARE(open.choice.initialName, sourceName);
    QCOMPARE(open.choice.filterDescription, QStringLiteral("(*.ZC5)"));
    QCOMPARE(open.choice.filterPattern, QStringLiteral("*.ZC5"));
    // The backup file has to be there already, while the report may get a new name.
    QVERIFY(open.choice.mustExist);
    const DialogSeen& save = bench.watching.seen[1];
    QCOMPARE(save.choice.initialName, reportName);
    QCOMPARE(save.choice.filterDescription, QStringLiteral("(*.txt)"));
    QCOMPARE(save.choice.filterPattern, QStringLiteral("*.txt"));
    QVERIFY(!save.choice.mustExist);
    // Both dialogs over a cleared status line.
    for (const DialogSeen& seen : bench.watching.seen) {
        QCOMPARE(seen.status, QString());
    }
    // Two clearings and the result. "earlier text" is missing because start() empties the log
    // after setting it.
    QCOMPARE(bench.statusLog, QStringList({"", "", "Finished"}));
}

void TestReportJob::writesTheReport()
{
    ReportBench bench;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    writeFile(path("System.ZC5"), SystemFile);
    bench.start(runRecipeReport, path("Recipes.ZC5"), path("FRecipe"));
    QCOMPARE(bench.status.text(), QStringLiteral("Finished"));
    // The name is taken as it is: no extension is added.
    QCOMPARE(readFile(path("FRecipe")), recipeReportText(false));

    bench.start(runSystemReport, path("System.ZC5"), path("FSystem.txt"));
    QCOMPARE(bench.status.text(), QStringLiteral("Finished"));
    const QByteArray systemText = readFile(path("FSystem.txt"));
    // Fixed text pins the start of the report; the comparison after it would by itself also accept
    // a mistake made inside systemReport().
    QVERIFY(systemText.startsWith("Water mode\tTimed\r\nMeter flow\t0.005\r\n"));
    QCOMPARE(systemText, systemReport(SystemFile, false).value());
    // Reading must leave both backup files as they were.
    QCOMPARE(readFile(path("Recipes.ZC5")), RecipeFile);
    QCOMPARE(readFile(path("System.ZC5")), SystemFile);
}

void TestReportJob::decimalCommaOfTheRun()
{
    ReportBench bench;
    // Set after the bench has built its job context, so this works only if the context refers to
    // the bench's run and holds no copy of it.
    bench.run.DecimalComma = true;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    bench.start(runRecipeReport, path("Recipes.ZC5"), path("FRecipe.txt"));
    QCOMPARE(readFile(path("FRecipe.txt")), recipeReportText(true));
}

void TestReportJob::replacesAnExistingReport()
{
    ReportBench bench;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    // Far longer than the new report, so a file that was overwritten without being cut to length
    // would show a tail of x's.
    writeFile(path("FRecipe.txt"), QByteArray(5000, 'x'));
    bench.start(runRecipeReport, path("Recipes.ZC5"), path("FRecipe.txt"));
    QCOMPARE(bench.status.text(), QStringLiteral("Finished"));
    QCOMPARE(readFile(path("FRecipe.txt")), recipeReportText(false));
}

void TestReportJob::cancelledDialogs_data()
{
    QTest::addColumn<bool>("openCancelled");
    QTest::addColumn<bool>("saveCancelled");
    QTest::newRow("open") << true << false;
    QTest::newRow("save") << false << true;
    QTest::newRow("both") << true << true;
}

void TestReportJob::cancelledDialogs()
{
    QFETCH(bool, openCancelled);
    QFETCH(bool, saveCancelled);
    ReportBench bench;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    const JobOutcome outcome =
        bench.start(runRecipeReport, openCancelled ? QString() : path("Recipes.ZC5"),
                    saveCancelled ? QString() : path("FRecipe.txt"));
    QVERIFY(!outcome.succeeded());
    // The save dialog comes up also after a cancelled open dialog; then nothing happens.
    QCOMPARE(bench.watching.seen.size(), 2);
    // Holds also in the row "open", where the save dialog did return this path.
    QVERIFY(!QFile::exists(path("FRecipe.txt")));
    QCOMPARE(bench.status.text(), QString());
    QCOMPARE(bench.statusLog, QStringList({"", ""}));
    QCOMPARE(readFile(path("Recipes.ZC5")), RecipeFile);
}

void TestReportJob::neverReplacesTheBackupFile_data()
{
    // Four ways to name one file. Comparing the paths as text would catch the first alone, and
    // resolving dots and symbolic links would still miss the hard link, which is a second equal
    // name of the same file.
    QTest::addColumn<QString>("reportName");
    QTest::newRow("same name") << "Recipes.ZC5";
    QTest::newRow("other spelling") << "./sub/../Recipes.ZC5";
    QTest::newRow("symbolic link") << "link.txt";
    QTest::newRow("hard link") << "hard.txt";
}

void TestReportJob::neverReplacesTheBackupFile()
{
    QFETCH(QString, reportName);
    ReportBench bench;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    // The spelling "./sub/../Recipes.ZC5" leads to the file only if the folder sub exists.
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    QVERIFY(QFile::link(path("Recipes.ZC5"), path("link.txt")));
    // QFile::link() makes symbolic links on Unix, so the hard link needs the system call, with
    // both names in the encoding of the file system.
    QVERIFY(::link(QFile::encodeName(path("Recipes.ZC5")).constData(),
                   QFile::encodeName(path("hard.txt")).constData()) == 0);

    bench.start(runRecipeReport, path("Recipes.ZC5"), path(reportName));
    QCOMPARE(
        bench.status.text(),
        QStringLiteral("Error - the report cannot replace its backup file - Report cancelled"));
    // Opening any of the four names for writing would have emptied the backup file.
    QCOMPARE(readFile(path("Recipes.ZC5")), RecipeFile);
}

void TestReportJob::reportThatCannotBeCreated()
{
    ReportBench bench;
    writeFile(path("System.ZC5"), SystemFile);
    // The folder "missing" is not there, so the report cannot be opened for writing. The message
    // gives the file name without its folder.
    bench.start(runSystemReport, path("System.ZC5"), path("missing/FSystem.txt"));
    QCOMPARE(bench.status.text(),
             QStringLiteral("Error - cannot create FSystem.txt - Report cancelled"));
    QCOMPARE(readFile(path("System.ZC5")), SystemFile);
}

void TestReportJob::sourceThatCannotBeRead_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QByteArray>("contents"); // of the source file; none for a folder
    QTest::addColumn<QString>("status");
    QTest::newRow("missing") << "Gone.ZC5" << QByteArray()
                             << "Error - cannot read Gone.ZC5 - Report cancelled";
    QTest::newRow("folder") << "Folder.ZC5" << QByteArray()
                            << "Error - cannot read Folder.ZC5 - Report cancelled";
    QTest::newRow("no marker") << "Notes.ZC5" << QByteArray("Water mode\tMeter flow\t\r\n5\t\r\n")
                               << "Error - Notes.ZC5 has no @ marker - Report cancelled";
    // QByteArray("") is empty but not null, so the test writes a file of no bytes. The plain
    // QByteArray() of the row "missing" is null, and no file is written for it.
    QTest::newRow("empty") << "Empty.ZC5" << QByteArray("")
                           << "Error - Empty.ZC5 has no @ marker - Report cancelled";
}

void TestReportJob::sourceThatCannotBeRead()
{
    QFETCH(QString, sourceName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, status);
    ReportBench bench;
    if (sourceName == "Folder.ZC5") {
        QVERIFY(QDir(dir_->path()).mkdir(sourceName));
    } else if (!contents.isNull()) {
        writeFile(path(sourceName), contents);
    }
    writeFile(path("FSystem.txt"), "an older report");

    const JobOutcome outcome = bench.start(runSystemReport, path(sourceName), path("FSystem.txt"));
    QCOMPARE(bench.status.text(), status);
    // The caller gets the same text from the outcome as the user sees in the status line.
    QCOMPARE(outcome.text(), status);
    QVERIFY(!outcome.succeeded());
    // The report is created only from a readable backup file: an earlier one stays as it was.
    QCOMPARE(readFile(path("FSystem.txt")), QByteArray("an older report"));
}

void TestReportJob::reportThatCannotBeWritten()
{
    // This Linux device can be opened for writing but fails each write as if the disk were full.
    // The job so gets past creating the report, and the message must say "cannot write", not
    // "cannot create".
    if (!QFile::exists("/dev/full")) {
        QSKIP("needs /dev/full, a device that refuses every write");
    }
    ReportBench bench;
    writeFile(path("Recipes.ZC5"), RecipeFile);
    bench.start(runRecipeReport, path("Recipes.ZC5"), "/dev/full");
    QCOMPARE(bench.status.text(), QStringLiteral("Error - cannot write full - Report cancelled"));
    // Clearing up after the failed write must not delete the device, which could succeed when the
    // tests run as root.
    QVERIFY(QFile::exists("/dev/full"));
    QCOMPARE(readFile(path("Recipes.ZC5")), RecipeFile);
}

// Runs with a QCoreApplication and without a display, since WatchingPrompts answers the dialogs.
QTEST_GUILESS_MAIN(TestReportJob)
#include "tst_reportjob.moc"
