// The mix log through ser2net's RFC 2217 port on 127.0.0.1, in front of zcv-sim: the whole log
// arrives as on a local port. The download spends its whole 40 s window, so there is one case.

#include "DeviceServer.h"
#include "SimProcess.h"
#include "ZcvProgram.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

class TestDeviceServerMixLog : public QObject
{
    Q_OBJECT
private slots:
    void logArrivesWholeThroughRfc2217();
};

void TestDeviceServerMixLog::logArrivesWholeThroughRfc2217()
{
    if (!DeviceServer::installed()) {
        QSKIP("ser2net is not installed (scripts/common.sh installs it)");
    }
    constexpr int Records = 12;
    QTemporaryDir dir;
    SimProcess sim(
        {"--mix-log-records", QString::number(Records), "--trace", dir.filePath("sim.trace")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    DeviceServer server(sim.devicePath());
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString log = dir.filePath("Mix.txt");

    const Run download = runZcv({"--trace", dir.filePath("zcv.trace"), "mixlog", "--port",
                                 server.rfc2217Address(), "--file", log});
    QCOMPARE(download.exitCode, 0);
    QVERIFY(download.out.endsWith("Mix log captured - file closed\n"));

    const Run stats = runZcv({"mixlog-stats", log});
    QCOMPARE(stats.exitCode, 0);
    QCOMPARE(stats.err, QStringLiteral("12 records read, 0 repeats skipped, 0 lines not read\n"));
}

QTEST_GUILESS_MAIN(TestDeviceServerMixLog)
#include "tst_deviceservermixlog.moc"
