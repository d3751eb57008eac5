// The receive side of the RFC 2217 port: serial data and telnet commands told apart, however the
// bytes are split across reads.

#include "link/TelnetReceiver.h"

#include <QTest>

using namespace zcv;
using Kind = TelnetEvent::Kind;

// Makes the list a metatype, which a QTest data column and QFETCH need to carry it.
Q_DECLARE_METATYPE(QList<zcv::TelnetEvent>)

namespace {

// dataAt is the count of data bytes that came before the command: in "ab", ff fd 2c, "cd" it is 2.
TelnetEvent negotiation(quint8 verb, quint8 option, qsizetype dataAt)
{
    return {Kind::Negotiation, verb, option, {}, dataAt};
}

// The payload starts behind the option byte and holds a doubled 255 as one; the verb stays 0.
TelnetEvent sub(quint8 option, const QByteArray& payload, qsizetype dataAt)
{
    return {Kind::SubNegotiation, 0, option, payload, dataAt};
}

} // namespace

class TestTelnetReceiver : public QObject
{
    Q_OBJECT
private slots:
    void splitsDataFromCommands_data();
    void splitsDataFromCommands();
    void endlessSubNegotiationStaysBounded();
};

void TestTelnetReceiver::splitsDataFromCommands_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<TelnetEvent>>("events");
    QTest::newRow("data only") << QByteArray("107\r") << QByteArray("107\r")
                               << QList<TelnetEvent>{};
    // The literal is split because B is a hex digit and would otherwise be read into the \xff
    // escape.
    QTest::newRow("doubled 255 is data") << QByteArray("A\xff\xff"
                                                       "B")
                                         << QByteArray("A\xff"
                                                       "B")
                                         << QList<TelnetEvent>{};
    QTest::newRow("negotiation between data")
        << QByteArray("ab\xff\xfd\x2c"
                      "cd")
        << QByteArray("abcd") << QList<TelnetEvent>{negotiation(0xfd, 0x2c, 2)};
    // The zero bytes would end a plain literal early, hence the explicit lengths. Of the three
    // 255s in a row, the first two are one payload byte and the third opens the ff f0 that ends
    // the sub-negotiation.
    QTest::newRow("speed answer with a doubled 255")
        << QByteArray("\xff\xfa\x2c\x65\x00\x00\xff\xff\xff\xf0"
                      "1",
                      11)
        << QByteArray("1") << QList<TelnetEvent>{sub(0x2c, QByteArray("\x65\x00\x00\xff", 4), 0)};
    QTest::newRow("two-byte commands carry nothing")
        << QByteArray("x\xff\xf1y\xff\xf9") << QByteArray("xy") << QList<TelnetEvent>{};
    // The unfinished sub-negotiation yields no event: ff fb 03 is taken as a negotiation and z is
    // data again.
    QTest::newRow("command inside a sub-negotiation ends it")
        << QByteArray("\xff\xfa\x2c\x06\x01\xff\xfb\x03z") << QByteArray("z")
        << QList<TelnetEvent>{negotiation(0xfb, 0x03, 0)};
}

void TestTelnetReceiver::splitsDataFromCommands()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, data);
    QFETCH(QList<TelnetEvent>, events);
    // Whole, and one byte a read: the same.
    for (const qsizetype piece : {bytes.size(), qsizetype(1)}) {
        TelnetReceiver receiver;
        QByteArray gotData;
        QList<TelnetEvent> gotEvents;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            // One receiver takes the whole row, since a command cut between two reads must be
            // finished by the next feed, which appends to the same lists.
            receiver.feed(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)), gotData,
                          gotEvents);
        }
        QCOMPARE(gotData, data);
        QCOMPARE(gotEvents, events);
    }
}

void TestTelnetReceiver::endlessSubNegotiationStaysBounded()
{
    TelnetReceiver receiver;
    QByteArray data;
    QList<TelnetEvent> events;
    receiver.feed("\xff\xfa\x2c", data, events);
    // 100000 bytes go in without an end. The payload keeps its first PayloadBound bytes, and the
    // surplus must not turn up as data.
    for (int i = 0; i < 1000; ++i) {
        receiver.feed(QByteArray(100, 'x'), data, events);
    }
    receiver.feed("\xff\xf0"
                  "ok",
                  data, events);
    QCOMPARE(data, QByteArray("ok"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].payload, QByteArray(TelnetReceiver::PayloadBound, 'x'));
}

QTEST_GUILESS_MAIN(TestTelnetReceiver)
#include "tst_telnetreceiver.moc"
