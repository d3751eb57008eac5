// The line session both front ends stand on: the port it makes from an address, one job at a
// time, and what it announces of a job.

#include "FakeSerialPort.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "VirtualClock.h"

#include "app/LineSession.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

struct SessionBench
{
    SessionBench() : port(clock), session(port, clock, prompts, run)
    {
        run.ConfigPath = folder.filePath("config.ini");
    }

    QTemporaryDir folder;
    VirtualClock clock;
    FakeSerialPort port;
    ScriptedPrompts prompts;
    RunState run;
    LineSession session;
};

} // namespace

class TestLineSession : public QObject
{
    Q_OBJECT
private slots:
    void opensTheAddress_data();
    void opensTheAddress();
    void oneJobAtATimeAndWhatItAnnounces();
    void interruptedJobEndsAsInterrupted();
};

void TestLineSession::opensTheAddress_data()
{
    QTest::addColumn<PortAddress>("address");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM mapped in [Ports]") << PortAddress::com(3) << "/dev/ttyUSB7";
    QTest::newRow("COM not mapped") << PortAddress::com(4) << "/dev/ttyS3";
    QTest::newRow("device path") << PortAddress::path("/dev/pts/9") << "/dev/pts/9";
}

void TestLineSession::opensTheAddress()
{
    QFETCH(PortAddress, address);
    QFETCH(QString, device);

    SessionBench b;
    writeFile(b.run.ConfigPath, "[Ports]\r\nCOM3=/dev/ttyUSB7\r\n");
    QVERIFY(b.session.open(address));
    QCOMPARE(b.port.opens().last().device, device);
    QCOMPARE(b.port.opens().last().lineSettings, QStringLiteral("9600,N,8,1"));
    QCOMPARE(address.device(b.run.ConfigPath), device);

    b.port.setOpenFailure(device, "no such device");
    QVERIFY(!b.session.open(address));
    QCOMPARE(b.session.openFailure().systemText, QStringLiteral("no such device"));
}

void TestLineSession::oneJobAtATimeAndWhatItAnnounces()
{
    SessionBench b;
    QStringList heard;
    connect(&b.session, &LineSession::jobStarted, [&] { heard << "started"; });
    connect(&b.session, &LineSession::jobEnded,
            [&](const JobOutcome& o) { heard << "ended " + o.text(); });
    connect(&b.session, &LineSession::progress, [&](const JobProgress& p) {
        heard << QStringLiteral("%1 %2").arg(p.stage).arg(p.done);
    });
    connect(&b.session, &LineSession::logFileChosen, [&](const QString& f) { heard << f; });

    std::optional<JobOutcome> nested = JobOutcome::success("not run");
    bool runningDuringTheJob = false;
    const std::optional<JobOutcome> outcome = b.session.runJob([&](JobContext& ctx) {
        runningDuringTheJob = b.session.running();
        ctx.events.progress({"Recipes", 1, 2});
        ctx.events.logFileChosen("Mix.txt");
        nested = b.session.runJob([](JobContext&) { return JobOutcome::success("second"); });
        return JobOutcome::success("Finished", 7);
    });
    QVERIFY(runningDuringTheJob);
    QVERIFY(!nested);
    QVERIFY(outcome && outcome->succeeded());
    QCOMPARE(*outcome->dataAs<int>(), 7);
    QVERIFY(!b.session.running());
    QCOMPARE(heard, QStringList({"started", "Recipes 1", "Mix.txt", "ended Finished"}));

    // The next job starts afresh: a Cancel of the last one is forgotten.
    b.session.requestCancel();
    bool cancelled = true;
    b.session.runJob([&](JobContext& ctx) {
        cancelled = ctx.cancelRequested();
        return JobOutcome::success("Finished");
    });
    QVERIFY(!cancelled);
}

void TestLineSession::interruptedJobEndsAsInterrupted()
{
    SessionBench b;
    const std::optional<JobOutcome> outcome = b.session.runJob([](JobContext& ctx) {
        ctx.clock().requestShutdown(); // the window closes, or Ctrl+C
        ctx.link.WaitMs(1000);
        return JobOutcome::success("not reached");
    });
    QVERIFY(outcome && !outcome->succeeded());
    QCOMPARE(outcome->kind(), FailureKind::Interrupted);
    QVERIFY(!b.session.running());
}

QTEST_GUILESS_MAIN(TestLineSession)
#include "tst_linesession.moc"
