// A port that closes under a running job, on the in-process unit and the virtual clock: the
// real port closes itself when its device goes away (an adapter pulled out), and every job must
// then end at once with its failure text, not poll or wait on.

#include "SimPeer.h"
#include "TestBench.h"

#include "backup/BackupJob.h"
#include "link/Timing.h"
#include "mixlog/MixLogJob.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

struct LostPortBench : TestBench
{
    LostPortBench()
    {
        port.setPeer(&peer);
        peer.unit().mixLog() = zsim::makeMixLog(200);
    }

    // Closes the port once the unit has heard `line` and `afterMs` more have passed.
    void loseThePortAfter(const QByteArray& line, qint64 afterMs)
    {
        clock.setPumpHook([this, line, afterMs, heardAt = qint64(-1)]() mutable {
            if (heardAt < 0 && peer.unit().linesHeard().contains(line)) {
                heardAt = clock.nowMs();
            }
            if (heardAt >= 0 && clock.nowMs() >= heardAt + afterMs && port.isOpen()) {
                port.close();
            }
        });
    }

    SimPeer peer;
    QTemporaryDir dir;
};

} // namespace

class TestLostPort : public QObject
{
    Q_OBJECT
private slots:
    void commandGivesUpAtOnce();
    void mixLogEndsWithPortFailure();
    void backupNamesTheReadThatFailed();
};

void TestLostPort::commandGivesUpAtOnce()
{
    LostPortBench b;
    b.loseThePortAfter("*3", 100);
    const qint64 queriesBefore = b.port.inputQueries();
    QCOMPARE(b.link.SendCommand("*3", 500).missing, std::optional(NoReply::PortGone));
    // Not the 10000 empty polls of a missing reply: the closed port ends the exchange.
    QVERIFY(b.port.inputQueries() - queriesBefore < 10);
}

void TestLostPort::mixLogEndsWithPortFailure()
{
    LostPortBench b;
    const QString logPath = b.dir.filePath("log.txt");
    b.prompts.saveAnswers.append(logPath);
    // 200 records of some 90 characters take about 19 s at 9600 baud; the port goes after 5.
    b.loseThePortAfter("*4", 5000);
    const qint64 start = b.clock.nowMs();
    QVERIFY(!downloadMixLog(b.context).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Error - port failure - download aborted"));
    QVERIFY(!b.statusLog.contains(QString::fromLatin1(MixLogCaptured)));
    QVERIFY(b.clock.nowMs() - start < 10000);
    // What arrived before is in the file, in whole lines.
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray saved = log.readAll();
    QVERIFY(saved.count("\r\n") > 20);
    QVERIFY(saved.endsWith("\r\n"));
}

void TestLostPort::backupNamesTheReadThatFailed()
{
    LostPortBench b;
    // Gone while the unit is reading its answer to the second parameter of recipe 1.
    b.loseThePortAfter("# R 1 5", 100);
    QVERIFY(!runBackup(b.context, {b.dir.path(), true, [](int) { return true; }, 2}).succeeded());

    QCOMPARE(b.status.text(), QStringLiteral("Error - recipe 1 parameter 5 - Backup cancelled"));
    QVERIFY(!b.events.dotsRunning);
    QCOMPARE(b.peer.unit().linesHeard().last(), QByteArray("# R 1 5"));
}

QTEST_GUILESS_MAIN(TestLostPort)
#include "tst_lostport.moc"
