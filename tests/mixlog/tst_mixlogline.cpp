// The mix log download in real time, through QSerialPort and the event-loop clock, against
// zcv-sim on a pseudo-terminal. The download spends its whole 40 s window, so there is one case:
// a log longer than the download's input buffer, streamed at the line's speed. (How evenly the
// event loop runs meanwhile, and how soon the records reach the file, is measured by
// scripts/bench-mixlog-stream.sh.)

#include "MixLog.h"
#include "MixLogExpectations.h"
#include "SimProcess.h"
#include "TestBench.h"
#include "WhyNot.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "mixlog/MixLogJob.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

class TestMixLogLine : public QObject
{
    Q_OBJECT
private slots:
    void longLogArrivesWholeAtLineSpeed();
};

void TestMixLogLine::longLogArrivesWholeAtLineSpeed()
{
    // About 28000 characters, 29 s at 9600 baud: more than the buffer, less than the window.
    constexpr int Records = 300;
    const QList<QByteArray> records = zsim::makeMixLog(Records);
    const QByteArray lines = expectedRecordLines(records, true);
    QVERIFY2(lines.size() > 25000, "the log must not fit the download's input buffer");

    SimProcess sim({"--mix-log-records", QString::number(Records), "--crlf"});
    QVERIFY2(sim.start(), qPrintable(sim.error()));

    QtSerialPort port;
    EventLoopClock clock;
    SerialLink link(port, clock, [&](int) { return sim.devicePath(); });
    link.setComPortNumber(1);
    const Result<void> opened = link.openStanding();
    QVERIFY2(opened, qPrintable(whyNot(opened)));
    StatusLine status;
    ScriptedPrompts prompts;
    RecordingEvents events;
    RunState run;
    JobContext context{link, status, prompts, events, run};
    context.wallClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 53)); };
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("Mix.txt"));
    prompts.saveAnswers.append(logPath);

    const QByteArray head = expectedSectionHead("12/15/26  2:03:53 PM");
    QElapsedTimer elapsed;
    elapsed.start();

    QVERIFY(downloadMixLog(context).succeeded());

    QCOMPARE(status.text(), QStringLiteral("Mix log captured - file closed"));
    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray got = file.readAll();
    const QByteArray expected = head + lines;
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    QVERIFY(elapsed.elapsed() >= 44000);
    QVERIFY(port.isOpen());
    QCOMPARE(port.settings().inputBufferSize, qint16(1024));
    QCOMPARE(sim.errorOutput(), QString());
}

QTEST_GUILESS_MAIN(TestMixLogLine)
#include "tst_mixlogline.moc"
