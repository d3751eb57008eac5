// zcv killed (SIGKILL) in the middle of a backup from zcv-sim, in real time: during the system
// run and during the recipe run. The earlier pair stays byte for byte, and the next job that
// uses the folder ("zcv history") keeps what the killed run read as an incomplete entry and
// leaves no journal or new file behind. Ctrl+C (SIGINT) cancels the backup the same way, and
// the backup itself keeps what it read. Each case takes a few seconds.

#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zcv::test;

namespace {

// A unit of three recipes whose replies come a little late, so that a run lasts long enough
// to be caught in the middle, and a folder that holds its backup already.
struct EarlierBackup
{
    EarlierBackup()
        : unit({"--recipes", "3", "--delay", "15", "--char-us", "100", "--trace",
                traces.filePath("sim.trace")})
    {
        if (!unit.start()) {
            qWarning("zcv-sim: %s", qPrintable(unit.error()));
            return;
        }
        backup = QStringList{"backup",   "--port",      unit.devicePath(), "--dir",
                             dir.path(), "--overwrite", "--fast"};
        first = runZcv(QStringList{"--trace", traces.filePath("first.trace")} + backup);
        earlierSystem = readFile(path("System.ZC5"));
        earlierRecipes = readFile(path("Recipes.ZC5"));
    }
    bool made() const { return first.exitCode == 0; }
    // The same backup once more, traced into traceName.
    QStringList again(const QString& traceName) const
    {
        return QStringList{"--trace", traces.filePath(traceName)} + backup;
    }
    bool pairUnchanged() const
    {
        return readFile(path("System.ZC5")) == earlierSystem &&
               readFile(path("Recipes.ZC5")) == earlierRecipes;
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir traces;
    QTemporaryDir dir;
    SimProcess unit;
    QStringList backup;
    Run first;
    QByteArray earlierSystem;
    QByteArray earlierRecipes;
};

} // namespace

class TestKilledBackup : public QObject
{
    Q_OBJECT
private slots:
    void killedMidRun_data();
    void killedMidRun();
    void ctrlCCancels();
};

void TestKilledBackup::killedMidRun_data()
{
    // The kill comes with this status line, once the run's new file holds what it says.
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("newFile");
    QTest::addColumn<QByteArray>("newFileHolds");
    QTest::addColumn<QString>("kept");

    // The unit has identified itself: the new file has its head.
    QTest::newRow("system run") << "Parameter 101\n"
                                << ".System.ZC5.new" << QByteArray("Zelto-Control V 5.10")
                                << "System.ZC5";
    // Recipe 1 has been read: its line is in the new file.
    QTest::newRow("recipe run") << "Recipe 2\n"
                                << ".Recipes.ZC5.new" << QByteArray("@\r\n1\t")
                                << "System.ZC5,Recipes.ZC5";
}

void TestKilledBackup::killedMidRun()
{
    QFETCH(QString, statusLine);
    QFETCH(QString, newFile);
    QFETCH(QByteArray, newFileHolds);
    QFETCH(QString, kept);

    EarlierBackup b;
    QVERIFY(b.made());

    ProgramRun zcv(zcvProgram(), b.again("killed.trace"));
    QVERIFY(zcv.start());
    QVERIFY(zcv.waitForOutput(statusLine));
    QVERIFY(readFile(b.path(newFile)).contains(newFileHolds));
    zcv.sendSignal(SIGKILL);
    QVERIFY(zcv.finish());
    QCOMPARE(zcv.run().signal, SIGKILL);

    QVERIFY(b.pairUnchanged());

    const Run history = runZcv({"history", "--dir", b.dir.path()});
    QCOMPARE(history.exitCode, 0);
    const QStringList lines = history.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the titles, the current backup, the killed run
    QVERIFY2(lines.at(2).contains(QRegularExpression("  incomplete  Zelto-Control V 5.10  ")),
             qPrintable(history.out));
    QCOMPARE(QDir(b.dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    const QString entry =
        QDir(b.path("History")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QVERIFY(readFile(b.path("History/" + entry + "/entry.ini")).contains("Files=" + kept.toUtf8()));
    QVERIFY(b.pairUnchanged());
}

void TestKilledBackup::ctrlCCancels()
{
    EarlierBackup b;
    QVERIFY(b.made());

    ProgramRun zcv(zcvProgram(), b.again("cancelled.trace"));
    QVERIFY(zcv.start());
    QVERIFY(zcv.waitForOutput("Recipe 2\n"));
    zcv.sendSignal(SIGINT);
    QVERIFY(zcv.finish());
    QCOMPARE(zcv.run().exitCode, 1);
    QVERIFY2(zcv.run().out.endsWith("Backup cancelled\n"), qPrintable(zcv.run().out));
    QCOMPARE(zcv.run().err, QStringLiteral("zcv: interrupted\n"));

    QVERIFY(b.pairUnchanged());
    // Kept by the backup itself, before it ended.
    const QString entry =
        QDir(b.path("History")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QVERIFY(readFile(b.path("History/" + entry + "/entry.ini")).contains("Kind=incomplete"));
    QCOMPARE(QDir(b.dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestKilledBackup)
#include "tst_killedbackup.moc"
