// zcv killed (SIGKILL) in the middle of a backup from zcv-sim, in real time: during the system
// run and during the recipe run. The earlier pair stays byte for byte, and the next job that
// uses the folder ("zcv history") keeps what the killed run read as an incomplete entry and
// leaves no journal or new file behind. Each case takes a few seconds.

#include "ProgramRun.h"
#include "SimProcess.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zcv::test;

namespace {

Run runZcv(const QStringList& arguments)
{
    return runProgram(QStringLiteral(ZCV_PATH), arguments, QProcessEnvironment::systemEnvironment(),
                      60000);
}

// Whether path appears (and holds more than minSize bytes) while zcv runs, polled often enough
// to catch a run of a second or two.
bool waitForFile(const QString& path, qint64 minSize, QProcess& zcv)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && zcv.state() != QProcess::NotRunning) {
        if (QFileInfo(path).size() > minSize) {
            return true;
        }
        QThread::msleep(2);
    }
    return false;
}

} // namespace

class TestKilledBackup : public QObject
{
    Q_OBJECT
private slots:
    void killedMidRun_data();
    void killedMidRun();
};

void TestKilledBackup::killedMidRun_data()
{
    QTest::addColumn<QString>("newFile"); // the kill comes once it holds more than minSize
    QTest::addColumn<qint64>("minSize");
    QTest::addColumn<QString>("kept");

    QTest::newRow("system run") << ".System.ZC5.new" << qint64(0) << "System.ZC5";
    // Past its head: recipe 1 is in it.
    QTest::newRow("recipe run") << ".Recipes.ZC5.new" << qint64(500) << "System.ZC5,Recipes.ZC5";
}

void TestKilledBackup::killedMidRun()
{
    QFETCH(QString, newFile);
    QFETCH(qint64, minSize);
    QFETCH(QString, kept);

    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return QDir(dir.path()).filePath(name); };
    // Replies a little late, so that a run lasts long enough to be caught in the middle.
    SimProcess unit({"--recipes", "3", "--delay", "15", "--char-us", "100"});
    QVERIFY2(unit.start(), qPrintable(unit.error()));
    const QStringList backup{"backup",   "--port",      unit.devicePath(), "--dir",
                             dir.path(), "--overwrite", "--fast"};
    const Run first = runZcv(backup);
    QCOMPARE(first.exitCode, 0);
    const QByteArray earlierSystem = readFile(path("System.ZC5"));
    const QByteArray earlierRecipes = readFile(path("Recipes.ZC5"));

    QProcess zcv;
    zcv.start(QStringLiteral(ZCV_PATH), backup);
    const bool caught = waitForFile(path(newFile), minSize, zcv);
    zcv.kill();
    QVERIFY(zcv.waitForFinished(10000));
    QVERIFY2(caught, "zcv ended before the run was caught");
    QCOMPARE(zcv.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readFile(path("System.ZC5")), earlierSystem);
    QCOMPARE(readFile(path("Recipes.ZC5")), earlierRecipes);

    const Run history = runZcv({"history", "--dir", dir.path()});
    QCOMPARE(history.exitCode, 0);
    const QStringList lines = history.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the titles, the current backup, the killed run
    QVERIFY2(lines.at(2).contains(QRegularExpression("  incomplete  Zelto-Control V 5.10  ")),
             qPrintable(history.out));
    QCOMPARE(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    const QString entry =
        QDir(path("History")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QVERIFY(readFile(path("History/" + entry + "/entry.ini")).contains("Files=" + kept.toUtf8()));
    QCOMPARE(readFile(path("System.ZC5")), earlierSystem);
    QCOMPARE(readFile(path("Recipes.ZC5")), earlierRecipes);
}

QTEST_GUILESS_MAIN(TestKilledBackup)
#include "tst_killedbackup.moc"
