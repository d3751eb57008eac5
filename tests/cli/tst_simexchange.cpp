// The command exchange in real time, through QSerialPort and the event-loop clock, against
// zcv-sim on a pseudo-terminal. Each exchange spends its whole 500 ms wait, so the cases are few.

#include "SimLine.h"
#include "WaitUntil.h"

#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "link/SerialLink.h"

#include <QTest>

#include <csignal>
#include <memory>

using namespace zcv;
using namespace zcv::test;

class TestSimExchange : public QObject
{
    Q_OBJECT
private slots:
    void oneExchange_data();
    void oneExchange();
    void busyUnitRefusesFirst();
    void lateReplyIsDiscardedByTheNextExchange();
    void replyAtAnotherSpeedArrivesGarbled();
};

void TestSimExchange::oneExchange_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("current unit") << QStringList() << 1 << QByteArray("Zelto-Control V 5.10");
    QTest::newRow("--ident") << QStringList{"--ident", "ZC05 V5.03"} << 1
                             << QByteArray("ZC05 V5.03");
    QTest::newRow("--earlier") << QStringList{"--earlier"} << 1 << QByteArray("ZC05 V4.21");
    QTest::newRow("--crlf, no line feed in the reply")
        << QStringList{"--crlf"} << 1 << QByteArray("Zelto-Control V 5.10");
    QTest::newRow("--silent") << QStringList{"--silent"} << 0 << QByteArray();
    QTest::newRow("--no-cr keeps what came")
        << QStringList{"--no-cr"} << 0 << QByteArray("Zelto-Control V 5.10");
}

void TestSimExchange::oneExchange()
{
    QFETCH(QStringList, options);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);

    SimLine line(options);
    QVERIFY(line.open());
    QElapsedTimer elapsed;
    elapsed.start();
    const CommandReply got = line.link.SendCommand("*3", 500);
    QCOMPARE(int(got.received()), result);
    QCOMPARE(got.text, reply);
    QVERIFY(elapsed.elapsed() >= 500); // the whole wait is spent, even for a quick reply
}

void TestSimExchange::busyUnitRefusesFirst()
{
    SimLine line({"--busy", "1"});
    QVERIFY(line.open());
    CommandReply reply = line.link.SendCommand("*3", 500);
    QVERIFY(reply.received());
    QCOMPARE(reply.text, QByteArray("?10"));
    reply = line.link.SendCommand("*3", 500);
    QVERIFY(reply.received());
    QCOMPARE(reply.text, QByteArray("Zelto-Control V 5.10"));
}

void TestSimExchange::lateReplyIsDiscardedByTheNextExchange()
{
    // The first reply ("?10") is held by the unit until the 500 ms wait is over, however slow
    // the machine.
    SimLine line({"--busy", "1", "--hold-reply", "1"});
    QVERIFY(line.open());
    CommandReply reply = line.link.SendCommand("*3", 500);
    QCOMPARE(reply.missing, std::optional(NoReply::NoneAtAll));
    QCOMPARE(reply.text, QByteArray());
    line.sim.sendSignal(SIGUSR1);

    // Once the late "?10" has arrived, the next exchange must throw it away before it asks.
    QVERIFY(waitUntil([&] { return line.port.inputWaiting() >= 4; }, 10000));
    reply = line.link.SendCommand("*3", 1000);
    QVERIFY(reply.received());
    QCOMPARE(reply.text, QByteArray("Zelto-Control V 5.10"));
}

void TestSimExchange::replyAtAnotherSpeedArrivesGarbled()
{
    // The line set to 19200 baud, as a speed change that missed its way back would leave it:
    // the unit talks at 9600, so its reply carries no CR and counts as missing.
    SimLine line({"--char-us", "0"});
    QVERIFY(line.open());
    QVERIFY(line.link.OpenComPort(19200, 1, QStringLiteral("Text"), 1024));
    const CommandReply got = line.link.SendCommand("*3", 500);
    QVERIFY(!got.received());
    QCOMPARE(got.text.size(), QByteArray("Zelto-Control V 5.10\r").size()); // the CR too
    for (const char c : got.text) {
        QVERIFY(quint8(c) >= 0x80);
    }
}

QTEST_GUILESS_MAIN(TestSimExchange)
#include "tst_simexchange.moc"
