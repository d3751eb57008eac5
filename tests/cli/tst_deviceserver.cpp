// zcv through a device server: ser2net on 127.0.0.1 in front of zcv-sim's pseudo-terminal, one
// RFC 2217 port and one raw TCP port. zcv-sim garbles every reply sent at another speed than it
// talks at, so a speed change that never reaches the line fails here.

#include "DeviceServer.h"
#include "SimProcess.h"
#include "ZcvProgram.h"

#include "../upgrade/ImageFiles.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zcv::test;

namespace {

// A file that cannot be opened reads as empty, the same as a file with nothing in it. The wait on
// zcv's trace in serverThatClosesDuringABackupFailsItClearly() relies on this: its condition is
// simply false for as long as the trace cannot be read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text that is unreadable or is not a JSON object gives an empty result here and no error, so a
// caller that compares two results has to check first that one of them holds something.
QJsonObject recipesIn(const QString& stateFile)
{
    return QJsonDocument::fromJson(readAll(stateFile)).object().value("recipes").toObject();
}

// The trace's lines of one kind: "-" events, ">" bytes sent, "<" bytes received.
QStringList traceLines(const QString& path, QChar marker)
{
    QStringList lines;
    for (const QString& line : QString::fromLatin1(readAll(path)).split('\n')) {
        // Cuts the ten characters in front of the marker, then the marker and the blank after it:
        // a body of "> 2a 33 0d |*3.|" is returned as "2a 33 0d |*3.|". Lines that begin with '#'
        // are left out whatever follows.
        const QString body = line.mid(10).trimmed();
        if (!line.startsWith('#') && body.startsWith(marker)) {
            lines.append(body.mid(2));
        }
    }
    return lines;
}

// zcv-sim and ser2net in front of it.
struct ServedUnit
{
    explicit ServedUnit(const QStringList& simOptions) : sim(simOptions) {}

    // The simulator has to run first, because the server is built on its device path. Each failure
    // is logged with the helper's own error text, since the caller's QVERIFY would show no more
    // than a false result.
    bool start()
    {
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.error()));
            return false;
        }
        server.emplace(sim.devicePath());
        if (!server->start()) {
            qWarning("%s", qPrintable(server->error()));
            return false;
        }
        return true;
    }

    SimProcess sim;
    // Empty until the simulator has started, so it may be dereferenced just after start() has
    // returned true. Being declared after sim, it is destroyed before it: the server goes while
    // the device it serves still exists.
    std::optional<DeviceServer> server;
};

} // namespace

class TestDeviceServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recipeTravelsThroughRfc2217();
    void upgradeChangesTheSpeedThroughRfc2217();
    void rawPortBacksUpAndRefusesTheUpgrade();
    void serverThatClosesDuringABackupFailsItClearly();
    void connectionsThatFailSayWhy();
};

void TestDeviceServer::initTestCase()
{
    if (!DeviceServer::installed()) {
        // A skip in initTestCase() skips the test functions of the whole class, so none of them
        // checks for ser2net again.
        QSKIP("ser2net is not installed (scripts/common.sh installs it)");
    }
}

// Backs up one unit and restores the folder to a second one that starts without recipes, so
// whatever the target holds at the end came over the two RFC 2217 connections.
void TestDeviceServer::recipeTravelsThroughRfc2217()
{
    QTemporaryDir dir;
    const QString sourceState = dir.filePath("source.json");
    const QString targetState = dir.filePath("target.json");
    ServedUnit source(
        {"--recipes", "2", "--state", sourceState, "--trace", dir.filePath("source-sim.trace")});
    ServedUnit target(
        {"--recipes", "0", "--state", targetState, "--trace", dir.filePath("target-sim.trace")});
    QVERIFY(source.start());
    QVERIFY(target.start());
    const QString trace = dir.filePath("zcv.trace");

    const Run backup =
        runZcv({"--trace", trace, "backup", "--port", source.server->rfc2217Address(), "--dir",
                dir.path(), "--recipes-only", "--fast"});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY(backup.out.endsWith("Backup completed\nFinished\n"));

    // The trace shows the serial bytes as on a local port, and the connection and the line
    // settings as events.
    const QStringList events = traceLines(trace, '-');
    const QString address = source.server->rfc2217Address();
    QCOMPARE(events.first(), QStringLiteral("connected to %1 (127.0.0.1)").arg(address));
    // One request and the server's four answers to it, in this order, right after the connection
    // event. RFC 2217 writes no parity as 1 and one stop bit as 1, so the last two answers agree
    // with the request.
    QCOMPARE(events.mid(1, 5), QStringList({"set 9600 baud, 8 data bits, no parity, 1 stop bit",
                                            "server set 9600 baud", "server set data size 8",
                                            "server set parity 1", "server set stop size 1"}));
    QVERIFY(traceLines(trace, '>').contains("2a 33 0d |*3.|"));
    // Telnet opens a command with the byte 0xff. The trace puts a blank after each byte, the last
    // one included, so "ff " finds that byte at any place in a line, in both directions.
    for (const QString& bytes : traceLines(trace, '<') + traceLines(trace, '>')) {
        QVERIFY2(!bytes.contains("ff "), qPrintable(bytes)); // no telnet command among them
    }

    const Run restore =
        runZcv({"--trace", dir.filePath("restore.trace"), "restore", "--port",
                target.server->rfc2217Address(), "--dir", dir.path(), "--recipes-only", "--fast"});
    QCOMPARE(restore.exitCode, 0);
    QVERIFY(restore.out.endsWith("Finished\n"));
    // Both simulators are stopped before their state files are read, so that neither file changes
    // during the comparison.
    source.sim.stop();
    target.sim.stop();
    // Needed before the comparison: two empty objects, which recipesIn() also gives for files it
    // cannot read, would compare equal.
    QVERIFY(!recipesIn(sourceState).isEmpty());
    QCOMPARE(recipesIn(targetState), recipesIn(sourceState));
}

void TestDeviceServer::upgradeChangesTheSpeedThroughRfc2217()
{
    QTemporaryDir dir;
    ServedUnit unit({"--boot-ms", "500"});
    QVERIFY(unit.start());
    const QByteArray version = "Zelto-Control V 6.02";
    ImageFiles files;
    const QString image = files.write(QStringLiteral("upgrade.bin"), workingImage(600, version));
    const QString trace = dir.filePath("zcv.trace");

    const Run upgrade = runZcv({"--trace", trace, "upgrade", "--port",
                                unit.server->rfc2217Address(), "--image", image, "--yes"});
    QCOMPARE(upgrade.exitCode, 0);
    QVERIFY(upgrade.out.contains("Completed successfully"));
    // 19200 for the flash part on the connection the job began with, and back.
    const QStringList speeds = traceLines(trace, '-').filter(" baud");
    QCOMPARE(
        speeds,
        QStringList({"set 9600 baud, 8 data bits, no parity, 1 stop bit", "server set 9600 baud",
                     "set 19200 baud, 8 data bits, no parity, 1 stop bit", "server set 19200 baud",
                     "set 9600 baud, 8 data bits, no parity, 1 stop bit", "server set 9600 baud"}));
    // A job that reconnected to change the speed would log a second connection event.
    QCOMPARE(traceLines(trace, '-').filter("connected to").size(), 1);
}

// Recipes can go over a raw TCP port because the backup stays at one speed. The upgrade has to
// change it, and a raw port offers no way to ask for that.
void TestDeviceServer::rawPortBacksUpAndRefusesTheUpgrade()
{
    QTemporaryDir dir;
    ServedUnit unit({"--recipes", "1", "--trace", dir.filePath("sim.trace")});
    QVERIFY(unit.start());

    const Run backup =
        runZcv({"--trace", dir.filePath("backup.trace"), "backup", "--port",
                unit.server->rawAddress(), "--dir", dir.path(), "--recipes-only", "--fast"});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY(backup.out.endsWith("Backup completed\nFinished\n"));

    ImageFiles files;
    const QString image =
        files.write(QStringLiteral("upgrade.bin"), workingImage(600, "Zelto-Control V 6.02"));
    // A trace of its own, apart from the backup's, whose sent bytes would otherwise be found by
    // the last check.
    const QString trace = dir.filePath("zcv.trace");
    const Run upgrade = runZcv({"--trace", trace, "upgrade", "--port", unit.server->rawAddress(),
                                "--image", image, "--yes"});
    QCOMPARE(upgrade.exitCode, 1);
    QVERIFY(upgrade.out.contains("ERROR: Upgrade needs 19200 baud, which a raw TCP port cannot "
                                 "set. Connect through the device server's RFC 2217 port "
                                 "(rfc2217://HOST:PORT) and try again."));
    // An empty list of sent lines: the refusal comes before a single byte goes to the unit.
    QCOMPARE(traceLines(trace, '>'), QStringList());
}

void TestDeviceServer::serverThatClosesDuringABackupFailsItClearly()
{
    QTemporaryDir dir;
    ServedUnit unit({"--recipes", "10", "--trace", dir.filePath("sim.trace")});
    QVERIFY(unit.start());
    // Stands in the folder as the recipes file of an earlier backup. With --overwrite zcv accepts
    // the folder, and the last check shows that the broken run left this content as it was.
    const QByteArray earlier = "earlier recipes\r\n";
    QFile recipes(dir.filePath("Recipes.ZC5"));
    QVERIFY(recipes.open(QIODevice::WriteOnly));
    recipes.write(earlier);
    recipes.close();

    const QString trace = dir.filePath("zcv.trace");
    // Started in the background, unlike the runZcv() calls elsewhere, because the test has to act
    // while zcv is still running. There is no --fast here, which keeps the requests paced.
    ProgramRun zcv(zcvProgram(),
                   {"--trace", trace, "backup", "--port", unit.server->rfc2217Address(), "--dir",
                    dir.path(), "--recipes-only", "--overwrite"});
    QVERIFY(zcv.start());
    // A few paced requests into the recipes: once the second request of recipe 1 is in zcv's
    // trace, zcv waits for its reply.
    QVERIFY(zcv.waitForOutput("Recipe 1\n"));
    // QFileSystemWatcher does not watch a path that does not exist yet, so it is created after the
    // wait for output, when zcv is already at work on the recipes.
    const QFileSystemWatcher traceWatch({trace});
    QVERIFY(zcv.waitFor([&] { return readAll(trace).contains("|# R 1 5.|"); },
                        "\"# R 1 5\" in its trace"));
    // The reply to the request just seen is still outstanding, so zcv meets the closed connection
    // in the middle of a recipe and not between two jobs.
    unit.server->stop();
    QVERIFY(zcv.finish());
    QCOMPARE(zcv.run().exitCode, 1);
    const QString errors = zcv.run().err;
    QVERIFY2(errors.contains(QStringLiteral("zcv: %1: the device server closed the connection. "
                                            "Check the network or VPN connection, and that no "
                                            "other client of the device server took the line "
                                            "over, then try again.")
                                 .arg(unit.server->rfc2217Address())),
             qPrintable(errors));
    QCOMPARE(readAll(recipes.fileName()), earlier);
}

void TestDeviceServer::connectionsThatFailSayWhy()
{
    ServedUnit unit({"--recipes", "1"});
    QVERIFY(unit.start());
    QTemporaryDir dir;
    // Used for attempts that are expected to fail while connecting, so both can share one folder.
    const auto backupFrom = [&](const QString& address) {
        return runZcv({"backup", "--port", address, "--dir", dir.path(), "--recipes-only"});
    };

    const QString nobody = QStringLiteral("rfc2217://127.0.0.1:%1").arg(DeviceServer::freePort());
    const Run refused = backupFrom(nobody);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("zcv: cannot open %1: connection refused. The device "
                                         "server is down or the port number is wrong: check "
                                         "both.\n")
                              .arg(nobody));

    // A second client while one is connected: ser2net says so and closes.
    QTcpSocket first;
    // This socket stays open until the function returns and so occupies the port during the second
    // attempt.
    first.connectToHost(QStringLiteral("127.0.0.1"), unit.server->rfc2217Port());
    QVERIFY(first.waitForConnected(5000));
    // The server has taken the client in once it opens the telnet negotiation.
    QVERIFY(first.waitForReadyRead(5000));
    const Run second = backupFrom(unit.server->rfc2217Address());
    QCOMPARE(second.exitCode, 1);
    // Its text is lost now and then, when its close crosses the client's first bytes.
    const QString inUse =
        QStringLiteral("zcv: cannot open %1: in use by another client of the device server")
            .arg(unit.server->rfc2217Address());
    const QString remedy = QStringLiteral(". Wait until the other user has finished, then try "
                                          "again.\n");
    // Both wordings are accepted, with and without the server's own text. The cause and the remedy
    // have to be there in either case.
    QVERIFY2(second.err == inUse + remedy ||
                 second.err == inUse + ", which says \"Port already in use\"" + remedy,
             qPrintable(second.err));
}

// Gives the tests a QCoreApplication, which the sockets and the file watcher need, and no GUI. The
// .moc file is included below because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestDeviceServer)
#include "tst_deviceserver.moc"
