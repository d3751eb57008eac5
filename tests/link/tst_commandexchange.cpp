// The command exchange and the port configuration, on the fake port and the virtual clock.

#include "TestBench.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

// Checks how one command and its reply travel over the serial link, and how the link configures
// the port it opens. Each case builds its own TestBench, whose port is already open, and where an
// answer is needed a ScriptedPeer gives it when the command is written. Time passes only on the
// virtual clock, so waits are compared to the exact millisecond and a 40-second wait costs no real
// one. Giving up on a reply depends on the number of empty polls as well as on time, so some cases
// count polls instead of milliseconds.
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

// Qt Test runs this before replyCases because of the _data suffix, then calls replyCases once for
// each row. The column names and types must match the QFETCH lines there.
void TestCommandExchange::replyCases_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("missing"); // why there is no reply (NoReply), -1 for a reply
    QTest::addColumn<QByteArray>("reply");

    // The two differ in whether anything came before the link gave up: nothing at all, or letters
    // without the closing CR. In the second case the letters are still handed over, as the "no CR"
    // row expects "ABC".
    const int none = int(NoReply::NoneAtAll);
    const int stalled = int(NoReply::Stalled);
    // The byte arrays are spelled out because a bare literal streamed into a row becomes a
    // QString, which would not fit these columns.
    QTest::newRow("letters CR LF") << QByteArray("ABC\r\n") << -1 << QByteArray("ABC");
    QTest::newRow("LF letters CR") << QByteArray("\nABC\r") << -1 << QByteArray("ABC");
    QTest::newRow("bare CR") << QByteArray("\r") << -1 << QByteArray();
    QTest::newRow("no answer") << QByteArray() << none << QByteArray();
    QTest::newRow("no CR") << QByteArray("ABC") << stalled << QByteArray("ABC");
    QTest::newRow("blanks kept") << QByteArray(" A B \r") << -1 << QByteArray(" A B ");
    QTest::newRow("second line lost") << QByteArray("one\rtwo\r") << -1 << QByteArray("one");
    // A "?" answer counts as received text; the exchange itself does not turn it into a failure.
    QTest::newRow("error code") << QByteArray("?10\r") << -1 << QByteArray("?10");
}

void TestCommandExchange::replyCases()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, missing);
    QFETCH(QByteArray, reply);

    TestBench bench;
    // The answer comes 20 ms after the command, well within the 500 ms wait, so a missing reply is
    // due to its content and not to lateness.
    ScriptedPeer peer([&](const QByteArray&) { return QList<PeerReply>{{20, answer}}; });
    bench.port.setPeer(&peer);

    const CommandReply got = bench.link.SendCommand("*3", 500);
    // An empty reply and no reply both have empty text, so only missing tells the "bare CR" row
    // from "no answer".
    QCOMPARE(got.missing ? int(*got.missing) : -1, missing);
    QCOMPARE(got.text, reply);
    QCOMPARE(bench.port.written(), QByteArray("*3\r"));
    if (!got.received()) {
        // Gave up only after the full wait and 10000 empty polls in a row.
        QVERIFY(bench.port.inputQueries() > 10000);
    }
}

void TestCommandExchange::clearsBeforeWritingAndWaitsTheWholeTime()
{
    TestBench bench;
    ScriptedPeer peer([](const QByteArray&) { return QList<PeerReply>{{0, "OK\r"}}; });
    bench.port.setPeer(&peer);
    // This is a complete line with its CR, already waiting once the clock has moved on. Without
    // the clear before writing, it would be taken for the reply in place of "OK".
    bench.port.deliver("leftover\r");
    bench.clock.advance(100);

    const int clearsBefore = bench.port.inputClears();
    const qint64 start = bench.clock.nowMs();
    const CommandReply reply = bench.link.SendCommand("# R 0 101", 500);
    QVERIFY(reply.received());
    QCOMPARE(reply.text, QByteArray("OK"));
    QCOMPARE(bench.port.inputClears(), clearsBefore + 1);
    QCOMPARE(bench.clock.nowMs() - start, 500); // the reply came early; the wait is spent anyway
}

void TestCommandExchange::lateReplyIsLeftForTheNextExchangeToDiscard()
{
    TestBench bench;
    // Each answer begins only after a number of polls of the input count.
    QList<std::pair<QByteArray, qint64>> answers{{"late\r", 10002}, {"in time\r", 10001}};
    // The arrival is tied to the poll count, so the peer itself returns an empty list. The return
    // type is written out because it cannot be deduced from the braces.
    ScriptedPeer peer([&](const QByteArray&) -> QList<PeerReply> {
        if (!answers.isEmpty()) {
            const auto [text, polls] = answers.takeFirst();
            bench.port.deliverAfterQueries(text, polls);
            return {};
        }
        return {{0, "next\r"}};
    });
    bench.port.setPeer(&peer);

    // The 10001st empty poll in a row gives up; the 10001st poll itself still counts.
    const CommandReply late = bench.link.SendCommand("*3", 0);
    QCOMPARE(late.missing, std::optional(NoReply::NoneAtAll));
    QVERIFY(late.text.isEmpty());
    // The answer turns up on poll 10001, after 10000 empty ones, which is the last poll that can
    // still find it.
    const CommandReply inTime = bench.link.SendCommand("*3", 0);
    QVERIFY(inTime.received());
    QCOMPARE(inTime.text, QByteArray("in time"));
    // Nothing of the late answer reaches a later exchange.
    const CommandReply next = bench.link.SendCommand("*3", 500);
    QVERIFY(next.received());
    QCOMPARE(next.text, QByteArray("next"));
}

void TestCommandExchange::endlessLineWithoutCrGivesNoReply()
{
    TestBench bench;
    // Far more than any reply line, arriving before the wait ends, with no CR anywhere.
    ScriptedPeer peer([](const QByteArray&) {
        return QList<PeerReply>{{0, QByteArray(6000, 'x')}};
    });
    bench.port.setPeer(&peer);
    const CommandReply reply = bench.link.SendCommand("*3", 10000);
    QCOMPARE(reply.missing, std::optional(NoReply::Overlong));
    // The text is cut at 4096 of the 6000 bytes, so a line that never ends cannot grow the reply
    // without bound.
    QCOMPARE(reply.text.size(), 4096);
}

void TestCommandExchange::closedPortGivesNoReply()
{
    TestBench bench;
    bench.port.close();
    const CommandReply reply = bench.link.SendCommand("*3", 500);
    // A closed port has its own reason, so callers can tell it from a controller that stays
    // silent.
    QCOMPARE(reply.missing, std::optional(NoReply::PortGone));
    QVERIFY(reply.text.isEmpty());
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
    QTest::newRow("mix log") << 9600 << 1 << "Text" << 25000 << "9600,N,8,1" << true;
    QTest::newRow("flash") << 19200 << 1 << "Text" << 1024 << "19200,N,8,1" << true;
    // The requested rate is not always the one set: 4800 opens the port at 9600, while 19200 is
    // kept.
    QTest::newRow("4800 is 9600") << 4800 << 1 << "Text" << 1024 << "9600,N,8,1" << true;
    // The mode is compared with case, so only the exact "Text" gives text mode.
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
    // Gives the open something to discard; otherwise the empty input at the end would prove
    // nothing.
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
    // Only the number is changed here. The device name is formed from it when the port is opened,
    // so 7 gives COM7.
    bench.link.setComPortNumber(7);
    QVERIFY(bench.link.openStanding());
    QCOMPARE(bench.port.settings().device, QStringLiteral("COM7"));
}

void TestCommandExchange::failedOpenLeavesThePortClosed()
{
    TestBench bench;
    bench.port.setOpenFailure("COM2", "in use");
    bench.link.setComPortNumber(2);
    const Result<void> opened = bench.link.openStanding();
    QVERIFY(!opened);
    // The bench's port was open before, so a failed open must not leave the earlier one standing.
    QVERIFY(!bench.port.isOpen());
    QCOMPARE(opened.kind(), FailureKind::PortFailed);
    QVERIFY(opened.text().contains("in use"));
}

void TestCommandExchange::waitMsZeroReturnsAtOnce()
{
    TestBench bench;
    const qint64 start = bench.clock.nowMs();
    bench.link.WaitMs(0);
    QCOMPARE(bench.clock.nowMs(), start);
    // 40000 is beyond a signed 16-bit count (32767), so this also shows that long waits are not
    // cut short or wrapped.
    bench.link.WaitMs(40000);
    QCOMPARE(bench.clock.nowMs() - start, 40000);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestCommandExchange)
#include "tst_commandexchange.moc"
