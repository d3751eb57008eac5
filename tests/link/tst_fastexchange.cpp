// The fast exchange on the fake port and the virtual clock: a reply is taken as soon as its CR
// arrives, the command's wait is only the deadline for it to begin, a missing reply is asked for
// once more at the paced exchange, and a settling gap follows every reply.

#include "TestBench.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Restated from the table of timings, so that a change to them shows here.
constexpr qint64 SettleGapMs = 30;
constexpr qint64 CharGapBoundMs = 100;
// One character at 9600 baud, as the fake port delivers it, in microseconds.
constexpr qint64 CharUs = 10'000'000 / 9600;

// Milliseconds until the last of n characters starting at delayMs has arrived.
qint64 arrivalMs(qint64 delayMs, qint64 n)
{
    return (delayMs * 1000 + n * CharUs + 999) / 1000;
}

// A bench in fast mode for as long as it lives.
struct FastBench : TestBench
{
    FastBench() : fast(link, TransferMode::Fast) {}
    TransferModeScope fast;
};

} // namespace

class TestFastExchange : public QObject
{
    Q_OBJECT
private slots:
    void replyTakenWhenComplete_data();
    void replyTakenWhenComplete();
    void missingReplyIsAskedForOnceMoreAtThePacedExchange_data();
    void missingReplyIsAskedForOnceMoreAtThePacedExchange();
    void replyMissingBothTimes();
    void secondCrAnswerFallsIntoTheSettlingGap();
    void modeBelongsToTheScopeAndSendCommandStaysPaced();
};

void TestFastExchange::replyTakenWhenComplete_data()
{
    QTest::addColumn<qint64>("delayMs");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("early") << qint64(20) << QByteArray("185\r") << QByteArray("185");
    QTest::newRow("late, within the deadline")
        << qint64(480) << QByteArray("185\r") << QByteArray("185");
    QTest::newRow("CR LF, the LF left behind")
        << qint64(20) << QByteArray("ABC\r\n") << QByteArray("ABC");
    QTest::newRow("LF first") << qint64(20) << QByteArray("\nABC\r") << QByteArray("ABC");
    QTest::newRow("bare CR") << qint64(0) << QByteArray("\r") << QByteArray();
    QTest::newRow("second line lost") << qint64(5) << QByteArray("one\rtwo\r") << QByteArray("one");
}

void TestFastExchange::replyTakenWhenComplete()
{
    QFETCH(qint64, delayMs);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, reply);

    FastBench bench;
    ScriptedPeer peer([&](const QByteArray&) { return QList<PeerReply>{{delayMs, answer}}; });
    bench.port.setPeer(&peer);
    const qint64 start = bench.clock.nowMs();
    const CommandReply got = bench.link.transferCommand("# R 1 4", 500);
    QVERIFY(got.received());
    QCOMPARE(got.text, reply);
    QCOMPARE(bench.port.written(), QByteArray("# R 1 4\r"));
    // Done once the CR is in and the settling gap is over, not after the whole wait.
    const qint64 crAt = arrivalMs(delayMs, answer.indexOf('\r') + 1);
    QCOMPARE(bench.clock.nowMs() - start, crAt + SettleGapMs);
}

void TestFastExchange::missingReplyIsAskedForOnceMoreAtThePacedExchange_data()
{
    QTest::addColumn<QList<PeerReply>>("firstAnswer");
    QTest::addColumn<qint64>("fastEndsAtMs"); // when the fast attempt gives up

    QTest::newRow("no answer: the deadline passes") << QList<PeerReply>{} << qint64(500);
    QTest::newRow("begins too late") << QList<PeerReply>{{501, "185\r"}} << qint64(500);
    // Two characters, then nothing for longer than the bound between characters.
    QTest::newRow("stalls after two characters")
        << QList<PeerReply>{{20, "18"}} << arrivalMs(20, 2) + CharGapBoundMs;
}

void TestFastExchange::missingReplyIsAskedForOnceMoreAtThePacedExchange()
{
    QFETCH(QList<PeerReply>, firstAnswer);
    QFETCH(qint64, fastEndsAtMs);

    FastBench bench;
    int heard = 0;
    qint64 repeatedAt = 0;
    ScriptedPeer peer([&](const QByteArray&) {
        if (++heard == 1) {
            return firstAnswer;
        }
        repeatedAt = bench.clock.nowMs();
        return QList<PeerReply>{{20, "185\r"}};
    });
    bench.port.setPeer(&peer);
    const qint64 start = bench.clock.nowMs();
    const CommandReply got = bench.link.transferCommand("# R 1 4", 500);
    QVERIFY(got.received());
    QCOMPARE(got.text, QByteArray("185"));
    QCOMPARE(bench.port.written(), QByteArray("# R 1 4\r# R 1 4\r"));
    QCOMPARE(repeatedAt - start, fastEndsAtMs);
    // The repeat is paced: it spends the whole wait and adds no settling gap.
    QCOMPARE(bench.clock.nowMs() - repeatedAt, 500);
}

void TestFastExchange::replyMissingBothTimes()
{
    FastBench bench;
    ScriptedPeer peer([](const QByteArray&) { return QList<PeerReply>{}; });
    bench.port.setPeer(&peer);
    const CommandReply got = bench.link.transferCommand("*3", 500);
    QCOMPARE(got.missing, std::optional(NoReply::NoneAtAll));
    QVERIFY(got.text.isEmpty());
    QCOMPARE(peer.lines(), QList<QByteArray>({"*3", "*3"})); // once more, then no further
}

void TestFastExchange::secondCrAnswerFallsIntoTheSettlingGap()
{
    FastBench bench;
    // A unit that answers a write after 40 ms, and then the bare second CR of a system write
    // another 40 ms after its first reply is out: later than the bare settling gap.
    ScriptedPeer peer([](const QByteArray& line) {
        return QList<PeerReply>{line.isEmpty() ? PeerReply{arrivalMs(40, 2) + 40, "?10\r"}
                                               : PeerReply{40, "!\r"}};
    });
    bench.port.setPeer(&peer);
    const qint64 start = bench.clock.nowMs();
    CommandReply got = bench.link.transferCommand("# W 0 101 3\r", 500);
    QVERIFY(got.received());
    QCOMPARE(got.text, QByteArray("!"));
    // The reply began with its first character: that much more quiet time follows it.
    QCOMPARE(bench.clock.nowMs() - start, arrivalMs(40, 2) + SettleGapMs + arrivalMs(40, 1));
    // The answer to the second CR came meanwhile and is cleared, not taken as the next reply.
    got = bench.link.transferCommand("# W 0 102 4\r", 500);
    QVERIFY(got.received());
    QCOMPARE(got.text, QByteArray("!"));
    QCOMPARE(bench.port.written(), QByteArray("# W 0 101 3\r\r# W 0 102 4\r\r"));
}

void TestFastExchange::modeBelongsToTheScopeAndSendCommandStaysPaced()
{
    TestBench bench;
    ScriptedPeer peer([](const QByteArray&) { return QList<PeerReply>{{20, "1\r"}}; });
    bench.port.setPeer(&peer);
    const auto spent = [&](const std::function<void()>& exchange) {
        const qint64 start = bench.clock.nowMs();
        exchange();
        return bench.clock.nowMs() - start;
    };
    QCOMPARE(bench.link.transferMode(), TransferMode::Paced);
    QCOMPARE(spent([&] { bench.link.transferCommand("*3", 500); }), 500);
    {
        const TransferModeScope fast(bench.link, TransferMode::Fast);
        QCOMPARE(spent([&] { bench.link.transferCommand("*3", 500); }),
                 arrivalMs(20, 2) + SettleGapMs);
        // The mix log and the upgrade go through SendCommand, which is always paced.
        QCOMPARE(spent([&] { bench.link.SendCommand("*3", 500); }), 500);
    }
    QCOMPARE(bench.link.transferMode(), TransferMode::Paced);
    QCOMPARE(spent([&] { bench.link.transferCommand("*3", 500); }), 500);
}

QTEST_GUILESS_MAIN(TestFastExchange)
#include "tst_fastexchange.moc"
