// zcv restore and its snapshot, on the in-process unit and the virtual clock: the snapshot by
// default, none with --no-snapshot, and a snapshot that cannot be saved ends zcv with exit 1
// before anything is written.

#include "BufferConsole.h"
#include "PortOnLine.h"
#include "SimPeer.h"
#include "TestFiles.h"
#include "VirtualClock.h"
#include "Zcv.h"

#include "backup/BackupHistory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

// Runs zcv's restore against a simulated unit and judges it by the exit status, the end of the
// output, the writes the unit heard and the entries in the history. A row varies only the options
// and whether a plain file occupies the history folder's name; port, clock and recipe file are the
// same throughout.
class TestRestoreSnapshotCommand : public QObject
{
    Q_OBJECT
private slots:
    void restore_data();
    void restore();
};

void TestRestoreSnapshotCommand::restore_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("historyInTheWay"); // a file where History/ belongs
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("entries");

    QTest::newRow("snapshot") << QStringList() << false << 0 << "Finished" << 1;
    QTest::newRow("no snapshot") << QStringList{"--no-snapshot"} << false << 0 << "Finished" << 0;
    // The obstacle is the same as in the next row, but with --no-snapshot nothing needs the
    // folder, so the restore must still finish.
    QTest::newRow("no snapshot, nothing to save it in")
        << QStringList{"--no-snapshot"} << true << 0 << "Finished" << 0;
    QTest::newRow("snapshot cannot be saved")
        << QStringList() << true << 1
        << "Error - could not back up the unit first - Restore cancelled" << 0;
}

void TestRestoreSnapshotCommand::restore()
{
    QFETCH(QStringList, options);
    QFETCH(bool, historyInTheWay);
    QFETCH(int, exitStatus);
    QFETCH(QString, lastLine);
    QFETCH(int, entries);
    QTemporaryDir dir;
    writeFile(dir.filePath("Recipes.ZC5"),
              "Zelto-Control V 5.10        12/15/26      2:03:53 PM\r\n"
              "labels are not read\t\r\n@\r\n"
              "1\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t25\t26\t27\t28\t29\t30"
              "\t31\t32\t33\t34\t1\r\n");
    // A plain file under this name keeps a directory from being made there, so the snapshot fails
    // whatever the user's permissions are.
    if (historyInTheWay) {
        writeFile(dir.filePath(HistoryFolderName), "a file");
    }
    VirtualClock clock;
    FakeSerialPort port(clock);
    SimPeer peer(zsim::UnitState::makeDefault(true, 2));
    port.setPeer(&peer);
    BufferConsole io;
    cli::CliEnvironment env{
        io.console, dir.filePath("config.ini"), {}, test::portOnLine(port), &clock};

    const int status = cli::runZcv(
        QStringList{"restore", "--port", "/dev/ttyZCV", "--dir", dir.path(), "--recipes-only"} +
            options,
        env);
    QCOMPARE(status, exitStatus);
    QVERIFY2(io.output().endsWith(lastLine + "\n"), qPrintable(io.output()));
    // Both directions count: a failed snapshot must leave the unit without a single write, and a
    // restore that reports success must have written something.
    QCOMPARE(peer.writesHeard().isEmpty(), exitStatus != 0);
    QCOMPARE(readHistory(dir.path()).size(), entries);
    // Only the plain --no-snapshot row gets here: no entries must also mean that no empty history
    // folder was left behind.
    if (!historyInTheWay && entries == 0) {
        QVERIFY(!QFileInfo::exists(dir.filePath(HistoryFolderName)));
    }
}

QTEST_GUILESS_MAIN(TestRestoreSnapshotCommand)
#include "tst_restoresnapshotcommand.moc"
