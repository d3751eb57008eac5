// The jobs when the disk fails them, on the in-process unit and the virtual clock: a backup
// folder that is no folder or goes away mid-run, a log or report file that cannot take a byte
// (/dev/full), a backup file that vanishes before its restore. Tests run as root here, so a
// read-only folder would not stop them; a regular file standing where the folder should be,
// a removed folder and /dev/full fail for root as well.

#include "../backup/BackupFixtures.h"
#include "SimPeer.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "backup/BackupFiles.h"
#include "backup/BackupJob.h"
#include "backup/RestoreRuns.h"
#include "mixlog/MixLogJob.h"
#include "reports/ReportJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

struct DiskBench : TestBench
{
    DiskBench() : peer(zsim::UnitState::makeDefault(true, 3)) { port.setPeer(&peer); }

    // Runs fn once the unit has heard `lines` command lines, during the job's waits.
    void whenHeard(int lines, std::function<void()> fn)
    {
        clock.setPumpHook([this, lines, fn, done = false]() mutable {
            if (!done && peer.unit().linesHeard().size() >= lines) {
                done = true;
                fn();
            }
        });
    }

    SimPeer peer;
    QTemporaryDir dir;
};

} // namespace

class TestDiskFaults : public QObject
{
    Q_OBJECT
private slots:
    void backupFolderUnusable_data();
    void backupFolderUnusable();
    void backupFolderRemovedMidRun_data();
    void backupFolderRemovedMidRun();
    void mixLogFileFull();
    void reportFileFull();
    void restoreFileVanished();
};

void TestDiskFaults::backupFolderUnusable_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("makeAFile");

    QTest::newRow("a file where the folder should be") << "notafolder" << true;
    QTest::newRow("a removed folder") << "gone" << false;
}

void TestDiskFaults::backupFolderUnusable()
{
    QFETCH(QString, folderName);
    QFETCH(bool, makeAFile);

    DiskBench b;
    const QString folder = b.dir.filePath(folderName);
    if (makeAFile) {
        writeFile(folder, "not a folder");
    }
    QVERIFY(!runBackup(b.context, {folder, false, all(), 3}).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Invalid directory name - please check"));
    QVERIFY(b.peer.unit().linesHeard().isEmpty());
    QCOMPARE(QFileInfo(folder).isFile(), makeAFile);
}

void TestDiskFaults::backupFolderRemovedMidRun_data()
{
    QTest::addColumn<bool>("recipesOnly");
    QTest::addColumn<int>("removedAfterLines");
    QTest::addColumn<QString>("finalStatus");

    // Before the head of the file is written, and after: in the middle of the recipe reads.
    QTest::newRow("system run, at its identification")
        << false << 1 << "Error writing System.ZC5 - Backup cancelled";
    QTest::newRow("recipe run, in recipe 2")
        << true << 30 << "Error writing Recipes.ZC5 - Backup cancelled";
}

void TestDiskFaults::backupFolderRemovedMidRun()
{
    QFETCH(bool, recipesOnly);
    QFETCH(int, removedAfterLines);
    QFETCH(QString, finalStatus);

    DiskBench b;
    const QString folder = b.dir.filePath("backup");
    QVERIFY(QDir().mkpath(folder));
    b.whenHeard(removedAfterLines, [&] { QVERIFY(QDir(folder).removeRecursively()); });
    QVERIFY(!runBackup(b.context, {folder, recipesOnly, all(), 3}).succeeded());

    QCOMPARE(b.status.text(), finalStatus);
    QVERIFY(!b.statusLog.contains(QStringLiteral("Finished")));
    QVERIFY(!b.events.dotsRunning);
}

void TestDiskFaults::mixLogFileFull()
{
    if (!QFile::exists("/dev/full")) {
        QSKIP("no /dev/full on this system");
    }
    DiskBench b;
    b.prompts.saveAnswers.append(QStringLiteral("/dev/full"));
    QVERIFY(!downloadMixLog(b.context).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Error - cannot write full - download aborted"));
    // The file failed before "*4" went out.
    QVERIFY(!b.peer.unit().linesHeard().contains("*4"));
    QCOMPARE(b.port.settings().inputBufferSize, qint16(1024));
}

void TestDiskFaults::reportFileFull()
{
    if (!QFile::exists("/dev/full")) {
        QSKIP("no /dev/full on this system");
    }
    DiskBench b;
    const QString backup = b.dir.filePath("Recipes.ZC5");
    const QByteArray saved =
        "Zelto-Control V 5.10 \r\nRecipe No.\tFirst Mix Time\t\r\n@\r\n1\t10\r\n";
    writeFile(backup, saved);
    b.prompts.openAnswers.append(backup);
    b.prompts.saveAnswers.append(QStringLiteral("/dev/full"));
    runRecipeReport(b.context);

    QCOMPARE(b.status.text(), QStringLiteral("Error - cannot write full - Report cancelled"));
    QVERIFY(!b.statusLog.contains(QStringLiteral("Finished")));
    QCOMPARE(readFile(backup), saved);
    QVERIFY(QFileInfo("/dev/full").exists()); // nothing removed what it could not write
}

void TestDiskFaults::restoreFileVanished()
{
    DiskBench b;
    // Present when the folder was chosen, gone when Restore is pressed.
    const QString backup = backupFilePath(b.dir.path(), RecipeFileName);
    writeFile(backup, "Zelto-Control V 5.10 \r\nRecipe No.\t\r\n@\r\n1\t10\r\n");
    QVERIFY(QFile::remove(backup));
    QVERIFY(!runRestore(b.context, b.dir.path(), true).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Backup File not found - please check directory"));
    QVERIFY(b.peer.unit().linesHeard().isEmpty());
}

QTEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_diskfaults.moc"
