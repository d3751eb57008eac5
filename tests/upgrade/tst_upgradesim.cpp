// One upgrade in real time, through QSerialPort and the event-loop clock, against zcv-sim on a
// pseudo-terminal. A whole run spends the 5000 ms of silence after "Pu" and one 2000 ms
// identification request, so there is one; a refused record ends a run within a second.

#include "ImageFiles.h"
#include "SimLine.h"

#include "link/EventLoopClock.h"
#include "upgrade/UpgradeJob.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

class TestUpgradeSim : public QObject
{
    Q_OBJECT
private slots:
    void imageIsFlashedAndTheUnitComesBackWithItsVersion();
    void refusedRecordEndsTheRun();
};

void TestUpgradeSim::imageIsFlashedAndTheUnitComesBackWithItsVersion()
{
    const QByteArray version = "Zelto-Control V 6.02";
    EventLoopClock clock;
    NoJobEvents events;
    // Replies at the pace of 19200 baud; the new firmware is up before the first request.
    SimLine line({"--boot-ms", "1000", "--char-us", "521"}, clock, events);
    QVERIFY(line.open());
    ImageFiles files;
    line.prompts.openAnswers.append(
        files.write(QStringLiteral("upgrade.bin"), workingImage(1000, version)));
    QStringList texts;
    QObject::connect(&line.status, &StatusLine::written,
                     [&](const QString& text) { texts.append(text); });

    QVERIFY(runUpgrade(line.context).succeeded());

    QCOMPARE(line.status.text(), QStringLiteral("Completed successfully"));
    QCOMPARE(texts.count(QStringLiteral("Programming...please wait...0%")), 1);
    QCOMPARE(texts.filter(QStringLiteral("Programming")).size(), 8);
    QCOMPARE(line.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));

    // The unit runs the new firmware and says so when asked again.
    const CommandReply reply = line.link.SendCommand("*3", 500);
    QVERIFY(reply.received());
    QCOMPARE(reply.text, version);
}

void TestUpgradeSim::refusedRecordEndsTheRun()
{
    EventLoopClock clock;
    NoJobEvents events;
    SimLine line({"--flash-fault", "1:wrong", "--char-us", "521"}, clock, events);
    QVERIFY(line.open());
    ImageFiles files;
    line.prompts.openAnswers.append(
        files.write(QStringLiteral("upgrade.bin"), workingImage(1000, "Zelto-Control V 6.02")));

    QVERIFY(!runUpgrade(line.context).succeeded());

    QCOMPARE(line.status.text(), QStringLiteral("ERROR: Flash download fail"));
    QCOMPARE(line.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));
    // Still in upgrade mode: line commands go unanswered.
    QVERIFY(!line.link.SendCommand("*3", 100).received());
}

QTEST_GUILESS_MAIN(TestUpgradeSim)
#include "tst_upgradesim.moc"
