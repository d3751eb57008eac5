// The flash packet framing on the fake port and the virtual clock: what SendPacket puts on the
// line, and what ReceivePacket makes of what comes back. Wire bytes are written out here, not
// taken from the code under test.

#include "TestBench.h"

#include "upgrade/FlashPackets.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The bench's port at the flash protocol's speed.
void openAt19200(TestBench& bench)
{
    QVERIFY(bench.link.OpenComPort(19200, 1, QStringLiteral("Text"), 1024));
}

// What a receive brought, as the tables write it.
enum Outcome { Packet = 0, TimedOut = 1, BadCheck = 2 };

// Looks at error() only when there is no packet. Whatever is not a timeout counts as BadCheck, so
// a further PacketError value would show up as that.
int outcomeOf(const PacketReceipt& receipt)
{
    if (receipt.packet()) {
        return Packet;
    }
    return receipt.error() == PacketError::TimedOut ? TimedOut : BadCheck;
}

} // namespace

// Each test opens the port on a bench of its own, so no bytes or clock time pass from one test to
// the next.
class TestFlashPackets : public QObject
{
    Q_OBJECT
private slots:
    void sendVectors_data();
    void sendVectors();
    void sendDiscardsAStaleReply();
    void receiveCases_data();
    void receiveCases();
    void receiveDeadline_data();
    void receiveDeadline();
    void silentReceiveSleepsInsteadOfPolling();
    void eachReceiveHasItsOwnOutcome();
};

void TestFlashPackets::sendVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("P?") << QByteArray("P?") << hex("FFFF 02 414041 503F 03 424F 00");
    QTest::newRow("Pe") << QByteArray("Pe") << hex("FFFF 02 414041 5065 03 4745 00");
    // The data byte and its escape cancel out in the check: 40^41^10^10^42 = 43, sent as 44 43.
    // Counting only one of them would give 53, sent as 45 43.
    QTest::newRow("10 escaped, both 10s in the check")
        << hex("411042") << hex("FFFF 02 414041 41101042 03 4443 00");
    // Two escapes cancel each other, so 40^02^03 = 41. This row proves the escaping, while the row
    // above proves that escapes are counted.
    QTest::newRow("02 and 03 escaped") << hex("0203") << hex("FFFF 02 414041 10021003 03 4441 00");
    QTest::newRow("00 and FF travel as they are")
        << hex("00FF") << hex("FFFF 02 414041 00FF 03 4B4F 00");
    // The header alone leaves 40, sent as 44 40.
    QTest::newRow("no data") << QByteArray() << hex("FFFF 02 414041 03 4440 00");
}

void TestFlashPackets::sendVectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);

    TestBench bench;
    openAt19200(bench);
    // Empties the record of written bytes, so that the compare sees only what SendPacket writes.
    bench.port.takeWritten();
    SendPacket(bench.link, 1, 1, data);
    QCOMPARE(bench.port.takeWritten().toHex(' '), wire.toHex(' '));
}

void TestFlashPackets::sendDiscardsAStaleReply()
{
    TestBench bench;
    openAt19200(bench);
    bench.port.deliver(hex("02 614041 48656C6C6F 03 4242"));
    bench.clock.advance(50); // the stale packet has arrived
    SendPacket(bench.link, 1, 1, "P?");
    // Nothing answers the "P?" here. If the send had left the old packet in the input, this
    // receive would return it as a packet.
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 400)), TimedOut);
}

void TestFlashPackets::receiveCases_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<int>("status"); // 0: a packet, 1: timed out, 2: bad check
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");

    const QByteArray hello = hex("02 614041 48656C6C6F 03 4242");
    // Ends in 43 where the good packet ends in 42, so a single bit of the check is off.
    const QByteArray helloBadCheck = hex("02 614041 48656C6C6F 03 4243");
    const QByteArray decimal = hex("02 614041 322E35 03 4449"); // "2.5", check over 2E

    QTest::newRow("Hello") << hello << false << 0 << 1 << 1 << QByteArray("Hello");
    QTest::newRow("wrong check") << helloBadCheck << false << 2 << -1 << -1 << QByteArray();
    QTest::newRow("FF FF 00 before the start ignored")
        << hex("FFFF00") + hello << false << 0 << 1 << 1 << QByteArray("Hello");
    QTest::newRow("full stop kept") << decimal << false << 0 << 1 << 1 << QByteArray("2.5");
    // The comma is put in after the check. Over 2E it is 49, sent as 44 49 as in the packet; over
    // the comma 2C it would be 4B and the packet would fail.
    QTest::newRow("full stop as comma") << decimal << true << 0 << 1 << 1 << QByteArray("2,5");
    QTest::newRow("escaped 02 03 10 in the data")
        << hex("02 614041 1002 1003 1010 03 4641") << false << 0 << 1 << 1 << hex("020310");
    // Address 3 comes from 63. The code is built from two characters, 41 and 42, as 1 * 16 + 2 =
    // 18.
    QTest::newRow("other address and code")
        << hex("02 634142 53 03 4343") << false << 0 << 3 << 18 << QByteArray("S");
    QTest::newRow("no data") << hex("02 614041 03 4640") << false << 0 << 1 << 1 << QByteArray();
    // The second 02 ends the first packet without opening another, so the rest of the good packet
    // passes as noise and the receive times out.
    QTest::newRow("start inside a packet drops it and is consumed")
        << hex("02 6140") + hello << false << 1 << -1 << -1 << QByteArray();
    // After the same loss the third 02 is a fresh start, and the second "Hello" is received.
    QTest::newRow("a later start begins a new packet")
        << hex("02 6140") + hello + hello << false << 0 << 1 << 1 << QByteArray("Hello");
    // 10 may stand only before 02, 03 or 10. Before 41 it drops the packet at once: its 03 40 40
    // is passed over and no bad check is reported.
    QTest::newRow("escape before another byte drops the packet")
        << hex("02 614041 1041 03 4040") + hello << false << 0 << 1 << 1 << QByteArray("Hello");
    // Check characters lie in 40 to 4F; 00 ends the receive as a bad check instead of being waited
    // out.
    QTest::newRow("check characters out of range")
        << hex("02 614041 53 03 0000") << false << 2 << -1 << -1 << QByteArray();
    // The check is right, 61^40 = 21, but only two of the three header characters came. It is
    // reported like a bad check.
    QTest::newRow("good check but no header")
        << hex("02 6140 03 4241") << false << 2 << -1 << -1 << QByteArray();
    QTest::newRow("nothing") << QByteArray() << false << 1 << -1 << -1 << QByteArray();
    QTest::newRow("noise only") << hex("FFFF00FF61") << false << 1 << -1 << -1 << QByteArray();
    // The first nine bytes end with the last letter of the text, just before the 03.
    QTest::newRow("packet cut short") << hello.left(9) << false << 1 << -1 << -1 << QByteArray();
}

void TestFlashPackets::receiveCases()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decimalComma);
    QFETCH(int, status);
    QFETCH(int, address);
    QFETCH(int, code);
    QFETCH(QByteArray, text);

    // At the line's pace, and byte by byte with long gaps: the result is the same.
    for (const qint64 gapMs : {0, 150}) {
        TestBench bench;
        openAt19200(bench);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // The longest row has 27 bytes, so with gaps of 150 ms its last byte comes at 10 + 150
            // * 26 = 3910, inside the 5000 ms allowed. A wider gap or longer row must keep to
            // that.
            bench.port.deliver(bytes.mid(i, 1), 10 + gapMs * i);
        }
        const PacketReceipt got = ReceivePacket(bench.link, decimalComma, 5000);
        QCOMPARE(outcomeOf(got), status);
        if (got.packet()) {
            // The casts are needed because QCOMPARE wants the same type on both sides.
            QCOMPARE(got.packet()->address, qint16(address));
            QCOMPARE(got.packet()->code, qint16(code));
            QCOMPARE(got.packet()->text, text);
        }
    }
}

void TestFlashPackets::receiveDeadline_data()
{
    QTest::addColumn<qint64>("deliverAtMs");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("returnsAfterMs"); // -1: when the packet is complete

    // Twelve bytes at 19200 baud take about 6.3 ms.
    QTest::newRow("complete well before") << qint64(100) << 0 << qint64(-1);
    // 390 + 6.3 is about 396.3, just inside the 400 ms.
    QTest::newRow("complete just before the deadline") << qint64(390) << 0 << qint64(-1);
    // 396 + 6.3 is about 402.3. The packet has begun by the deadline, but that does not extend it,
    // so the return comes at 401 as with no reply at all.
    QTest::newRow("complete after the deadline") << qint64(396) << 1 << qint64(401);
    QTest::newRow("no reply") << qint64(-1) << 1 << qint64(401);
}

void TestFlashPackets::receiveDeadline()
{
    QFETCH(qint64, deliverAtMs);
    QFETCH(int, status);
    QFETCH(qint64, returnsAfterMs);

    TestBench bench;
    openAt19200(bench);
    if (deliverAtMs >= 0) {
        bench.port.deliver(hex("02 614041 48656C6C6F 03 4242"), deliverAtMs);
    }
    const qint64 start = bench.clock.nowMs();
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 400)), status);
    const qint64 took = bench.clock.nowMs() - start;
    if (returnsAfterMs >= 0) {
        QCOMPARE(took, returnsAfterMs); // the first tick beyond start + 400
    } else {
        // The 8 covers the 6.3 ms on the line and the rounding to whole ticks.
        QVERIFY(took <= deliverAtMs + 8); // as soon as the last check character came
    }
}

void TestFlashPackets::silentReceiveSleepsInsteadOfPolling()
{
    TestBench bench;
    openAt19200(bench);
    // Taken after the port was opened, so only the receive's own queries and clock pumps are
    // counted.
    const qint64 queriesBefore = bench.port.inputQueries();
    const int pumpsBefore = bench.clock.pumps();
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 5000)), TimedOut);
    // A spinning loop would query the port thousands of times in five seconds.
    QVERIFY2(bench.port.inputQueries() - queriesBefore < 10,
             qPrintable(QString::number(bench.port.inputQueries() - queriesBefore)));
    QVERIFY(bench.clock.pumps() - pumpsBefore < 10);
}

// Three receives on one link give three different results, which shows that neither a failure nor
// a packet is left over for the next call.
void TestFlashPackets::eachReceiveHasItsOwnOutcome()
{
    TestBench bench;
    openAt19200(bench);
    bench.port.deliver(hex("02 614041 48656C6C6F 03 4243"), 5);
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 400)), BadCheck);
    bench.port.deliver(hex("02 614041 48656C6C6F 03 4242"), 5);
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 400)), Packet);
    // The good packet was used up by the call before, so nothing remains to be read.
    QCOMPARE(outcomeOf(ReceivePacket(bench.link, false, 400)), TimedOut);
}

QTEST_GUILESS_MAIN(TestFlashPackets)
#include "tst_flashpackets.moc"
