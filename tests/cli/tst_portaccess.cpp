// Ports that do not open, for real: the program that holds a device is found through its lock
// file; a device that only its group may open is refused to another user with the group and the
// command that helps; a device that a second zcv holds is named as such.

#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include "link/DeviceHolders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zcv;
using namespace zcv::test;

namespace {

constexpr uid_t Nobody = 65534;

// program with arguments, run as uid 65534 without any group when asUser is set.
Run run(const QString& program, const QStringList& arguments, bool asUser = false)
{
    if (!asUser) {
        return runProgram(program, arguments);
    }
    return runProgram(
        QStringLiteral("setpriv"),
        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program} + arguments);
}

} // namespace

class TestPortAccess : public QObject
{
    Q_OBJECT
private slots:
    void lockFilePid_data();
    void lockFilePid();
    void lockFileOfALiveProgramNamesIt();
    void deviceOnlyItsGroupMayOpen();
    void deviceHeldByASecondZcv();
};

void TestPortAccess::lockFilePid_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("pid"); // 0: none

    QTest::newRow("as Qt writes it") << QByteArray("4242\nzcv\nhost\n") << qint64(4242);
    QTest::newRow("ASCII, ten columns") << QByteArray("      4242\n") << qint64(4242);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("no number") << QByteArray("minicom\n") << qint64(0);
    QTest::newRow("binary pid") << QByteArray("\x92\x10\x00\x00", 4) << qint64(0);
    QTest::newRow("zero") << QByteArray("0\n") << qint64(0);
}

void TestPortAccess::lockFilePid()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, pid);
    QCOMPARE(deviceholders::lockFilePid(content).value_or(0), pid);
}

void TestPortAccess::lockFileOfALiveProgramNamesIt()
{
    QTemporaryDir locks;
    const QString lock = locks.filePath("LCK..ttyZCV9");
    ProgramRun sleeper(QStringLiteral("sleep"), {"30"});
    QVERIFY(sleeper.start());

    writeFile(lock, QByteArray::number(sleeper.processId()) + "\nsleeper\nhost\n");
    const auto holder = deviceholders::lockHolder("/dev/ttyZCV9", {locks.path()});
    QVERIFY(holder);
    QCOMPARE(holder->pid, sleeper.processId());
    QCOMPARE(holder->program, QStringLiteral("sleep"));

    // The lock file of a program that has ended, or of this one, names nobody.
    sleeper.stop();
    QVERIFY(!deviceholders::lockHolder("/dev/ttyZCV9", {locks.path()}));
    writeFile(lock, QByteArray::number(qint64(::getpid())) + "\n");
    QVERIFY(!deviceholders::lockHolder("/dev/ttyZCV9", {locks.path()}));

    // Qt's name for a device below /dev/pts.
    QVERIFY(deviceholders::lockFileNames("/dev/pts/3", "/dev/pts/3").contains("LCK..pts_3"));
}

void TestPortAccess::deviceOnlyItsGroupMayOpen()
{
    if (::geteuid() != 0) {
        QSKIP("Needs root: runs zcv as uid 65534 and gives the device to the group dialout.");
    }
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) {
        QSKIP("There is no group dialout to give the device to.");
    }
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const QByteArray device = QFile::encodeName(sim.devicePath());
    QVERIFY(::chown(device.constData(), 0, dialout->gr_gid) == 0);
    QVERIFY(::chmod(device.constData(), 0660) == 0);

    // zcv in a folder the other user may enter, with a config.ini that maps COM1 to the device.
    QTemporaryDir folder;
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    const QString zcv = folder.filePath("zcv");
    QVERIFY(QFile::copy(zcvProgram(), zcv));
    writeFile(folder.filePath("config.ini"), "[Ports]\r\nCOM1=" + device + "\r\n");
    QFile::setPermissions(folder.filePath("config.ini"), QFile::ReadOwner | QFile::ReadOther);

    const QString advice = QStringLiteral("Only members of the group \"dialout\" may open it: add "
                                          "yourself with \"sudo adduser nobody dialout\", then log "
                                          "out and in again.");
    const Run job = run(zcv, {"mixlog", "--port", sim.devicePath(), "--file", "/dev/null"}, true);
    QCOMPARE(job.exitCode, 1);
    QCOMPARE(job.err, QStringLiteral("zcv: cannot open %1: permission denied. %2\n")
                          .arg(sim.devicePath(), advice));

    const Run ports = run(zcv, {"ports"}, true);
    QCOMPARE(ports.exitCode, 0);
    QVERIFY2(ports.out.contains(QStringLiteral("%1  does not open: permission denied\n       %2\n")
                                    .arg(sim.devicePath(), -14)
                                    .arg(advice)),
             qPrintable(ports.out));
}

void TestPortAccess::deviceHeldByASecondZcv()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    QTemporaryDir dir;

    // The first zcv holds the port through the 40 s of a mix log download: it has opened it
    // once it asks for the unit.
    ProgramRun first(zcvProgram(),
                     {"mixlog", "--port", sim.devicePath(), "--file", dir.filePath("first.log")});
    QVERIFY(first.start());
    QVERIFY(first.waitForOutput("Checking for Zelto-Control V...\n"));
    const std::optional<DeviceHolder> holder =
        deviceholders::lockHolder(sim.devicePath(), deviceholders::standardLockFolders());
    QVERIFY2(holder, "the first zcv left no lock file");
    const qint64 firstPid = first.processId();
    QCOMPARE(holder->pid, firstPid);

    const Run second = run(
        zcvProgram(), {"mixlog", "--port", sim.devicePath(), "--file", dir.filePath("second.log")});
    first.sendSignal(SIGINT); // Ctrl+C, as the advice says
    QVERIFY(first.finish());
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.err,
             QStringLiteral("zcv: cannot open %1: in use by another zcv (process %2). Let it "
                            "finish, or stop it with Ctrl+C in its terminal or \"kill %2\".\n")
                 .arg(sim.devicePath())
                 .arg(firstPid));
    QVERIFY(!QFile::exists(dir.filePath("second.log")));
}

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
