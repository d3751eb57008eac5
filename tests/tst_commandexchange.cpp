// The command exchange and the port configuration, on the fake port and the virtual clock.

#include "TestBench.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

// Each slot builds its own TestBench, so no port content, virtual time or peer script carries over
// from one case to the next.
class TestCommandExchange : public QObject
{
    Q_OBJECT
private slots:
    void replyCases_data();
    void replyCases();
    void clearsBeforeWritingAndWaitsTheWholeTime();
    void lateReplyIsLeftForTheNextExchangeToDiscard();
    void closedPortGivesNoReply();
    void endlessLineWithoutCrGivesNoReply();
    void openComPortSettings_data();
    void openComPortSettings();
    void openComPortUsesThePortNumberOfTheMoment();
    void failedOpenLeavesThePortClosed();
    void waitMsZeroReturnsAtOnce();
};

// A CR decides the result: 1 once it is found, 0 without it. LFs are dropped, blanks stay, and
// text after the first CR is lost.
void TestCommandExchange::replyCases_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("letters CR LF") << QByteArray("ABC\r\n") << 1 << QByteArray("ABC");
    QTest::newRow("LF letters CR") << QByteArray("\nABC\r") << 1 << QByteArray("ABC");
    // The reply is as empty as with no answer at all; the result alone tells the two apart.
    QTest::newRow("bare CR") << QByteArray("\r") << 1 << QByteArray();
    QTest::newRow("no answer") << QByteArray() << 0 << QByteArray();
    // A result of 0 still hands back the characters that came.
    QTest::newRow("no CR") << QByteArray("ABC") << 0 << QByteArray("ABC");
    QTest::newRow("blanks kept") << QByteArray(" A B \r") << 1 << QByteArray(" A B ");
    QTest::newRow("second line lost") << QByteArray("one\rtwo\r") << 1 << QByteArray("one");
    QTest::newRow("error code") << QByteArray("?10\r") << 1 << QByteArray("?10");
}

void TestCommandExchange::replyCases()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QFETCH(QByteArray, reply);

    TestBench bench;
    ScriptedPeer peer([&](const QByteArray&) { return QList<PeerReply>{{20, answer}}; });
    bench.port.setPeer(&peer);

    // Not empty at first, so the rows that expect an empty reply show that SendCommand overwrites
    // the old content.
    QByteArray got = "stale";
    QCOMPARE(bench.link.SendCommand("*3", 500, got), result);
    QCOMPARE(got, reply);
    // The caller gives the command without its end; SendCommand adds the CR.
    QCOMPARE(bench.port.written(), QByteArray("*3\r"));
    if (result == 0) {
        // Gave up only after the full wait and 10000 empty polls in a row.
        QVERIFY(bench.port.inputQueries() > 10000);
    }
}

void TestCommandExchange::clearsBeforeWritingAndWaitsTheWholeTime()
{
    TestBench bench;
    ScriptedPeer peer([](const QByteArray&) { return QList<PeerReply>{{0, "OK\r"}}; });
    bench.port.setPeer(&peer);
    // Had this line survived until the reply is read, its CR would end the reply first and
    // "leftover" would be returned instead of "OK".
    bench.port.deliver("leftover\r");
    bench.clock.advance(100);

    // The bench may have cleared the input while it was set up, so the test counts from here.
    const int clearsBefore = bench.port.inputClears();
    const qint64 start = bench.clock.nowMs();
    QByteArray reply;
    QCOMPARE(bench.link.SendCommand("# R 0 101", 500, reply), 1);
    QCOMPARE(reply, QByteArray("OK"));
    QCOMPARE(bench.port.inputClears(), clearsBefore + 1);
    QCOMPARE(bench.clock.nowMs() - start, 500); // the reply came early; the wait is spent anyway
}

void TestCommandExchange::lateReplyIsLeftForTheNextExchangeToDiscard()
{
    TestBench bench;
    // Each answer begins only after a number of polls of the input count.
    QList<std::pair<QByteArray, qint64>> answers{{"late\r", 10002}, {"in time\r", 10001}};
    // The first two commands use up the scripted answers, which are timed by polls; a later
    // command gets "next" at once.
    ScriptedPeer peer([&](const QByteArray&) -> QList<PeerReply> {
        if (!answers.isEmpty()) {
            const auto [text, polls] = answers.takeFirst();
            bench.port.deliverAfterQueries(text, polls);
            // No timed reply here: the text comes through the port's own count of polls.
            return {};
        }
        return {{0, "next\r"}};
    });
    bench.port.setPeer(&peer);

    // With a wait of 0 ms the polls alone decide: text due at 10002 misses the exchange, text due
    // at 10001 just makes it.
    QByteArray reply;
    // The 10001st empty poll in a row gives up; the 10001st poll itself still counts.
    QCOMPARE(bench.link.SendCommand("*3", 0, reply), 0);
    QVERIFY(reply.isEmpty());
    QCOMPARE(bench.link.SendCommand("*3", 0, reply), 1);
    QCOMPARE(reply, QByteArray("in time"));
    // Nothing of the late answer reaches a later exchange.
    QCOMPARE(bench.link.SendCommand("*3", 500, reply), 1);
    QCOMPARE(reply, QByteArray("next"));
}

void TestCommandExchange::endlessLineWithoutCrGivesNoReply()
{
    TestBench bench;
    // Far more than any reply line, arriving before the wait ends, with no CR anywhere.
    ScriptedPeer peer([](const QByteArray&) {
        // 6000 is well above the 4096 checked below, so the limit on the reply sets its size and
        // not the end of the data.
        return QList<PeerReply>{{0, QByteArray(6000, 'x')}};
    });
    bench.port.setPeer(&peer);
    QByteArray reply;
    QCOMPARE(bench.link.SendCommand("*3", 10000, reply), 0);
    // What was read up to the limit is still handed back, although the result is 0.
    QCOMPARE(reply.size(), 4096);
}

void TestCommandExchange::closedPortGivesNoReply()
{
    TestBench bench;
    // The bench starts with its port open, as the other exchanges rely on, so it has to be closed
    // first.
    bench.port.close();
    // The old content must go even though there is no port to read from.
    QByteArray reply = "x";
    QCOMPARE(bench.link.SendCommand("*3", 500, reply), 0);
    QVERIFY(reply.isEmpty());
}

void TestCommandExchange::openComPortSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("inputLength");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("text");

    QTest::newRow("standing") << 9600 << 1 << "Text" << 1024 << "9600,N,8,1" << true;
    // 25000 still fits a signed 16-bit count (at most 32767), so the cast in the check leaves it
    // unchanged.
    QTest::newRow("mix log") << 9600 << 1 << "Text" << 25000 << "9600,N,8,1" << true;
    QTest::newRow("flash") << 19200 << 1 << "Text" << 1024 << "19200,N,8,1" << true;
    // The rate asked for is not always the rate set: 4800 opens the port at 9600, while 19200 is
    // kept.
    QTest::newRow("4800 is 9600") << 4800 << 1 << "Text" << 1024 << "9600,N,8,1" << true;
    // The mode is compared with its case: "text" does not count as "Text", yet the port still
    // opens.
    QTest::newRow("lower-case text is binary")
        << 9600 << 0 << "text" << 1024 << "9600,N,8,1" << false;
    QTest::newRow("binary") << 9600 << 1 << "Binary" << 1024 << "9600,N,8,1" << false;
}

void TestCommandExchange::openComPortSettings()
{
    QFETCH(int, baud);
    QFETCH(int, inputLength);
    QFETCH(QString, mode);
    QFETCH(int, buffer);
    QFETCH(QString, line);
    QFETCH(bool, text);

    TestBench bench;
    // Input must be waiting before the open, or the count of 0 at the end would prove nothing.
    bench.port.deliver("junk");
    bench.clock.advance(50);
    QVERIFY(bench.link.OpenComPort(baud, qint16(inputLength), mode, buffer));
    const PortSettings s = bench.port.settings();
    QCOMPARE(s.device, QStringLiteral("COM1"));
    QCOMPARE(s.lineSettings, line);
    QCOMPARE(s.textMode, text);
    QCOMPARE(s.inputLength, qint16(inputLength));
    QCOMPARE(s.inputBufferSize, qint16(buffer)); // a 16-bit count, as the port control keeps it
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.inputWaiting(), 0); // both buffers emptied
}

void TestCommandExchange::openComPortUsesThePortNumberOfTheMoment()
{
    TestBench bench;
    // The number changes after the link was made, so the device name has to be formed when the
    // port is opened.
    bench.link.setComPortNumber(7);
    QVERIFY(bench.link.openStanding());
    QCOMPARE(bench.port.settings().device, QStringLiteral("COM7"));
}

void TestCommandExchange::failedOpenLeavesThePortClosed()
{
    TestBench bench;
    bench.port.setOpenFailure("COM2", "in use");
    // Must match the device that was set to fail: number 2 gives COM2.
    bench.link.setComPortNumber(2);
    QVERIFY(!bench.link.openStanding());
    // The bench's port was open before, so this also shows that a refused open does not leave the
    // earlier connection standing.
    QVERIFY(!bench.port.isOpen());
    QVERIFY(bench.link.lastError().contains("in use"));
}

void TestCommandExchange::waitMsZeroReturnsAtOnce()
{
    TestBench bench;
    const qint64 start = bench.clock.nowMs();
    bench.link.WaitMs(0);
    QCOMPARE(bench.clock.nowMs(), start);
    // 40000 is more than a signed 16-bit count can hold, so the wait must not be narrowed on its
    // way to the clock.
    bench.link.WaitMs(40000);
    QCOMPARE(bench.clock.nowMs() - start, 40000);
}

QTEST_GUILESS_MAIN(TestCommandExchange)
#include "tst_commandexchange.moc"
