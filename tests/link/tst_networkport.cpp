// The RFC 2217 port against a scripted device server in process: the negotiation, the line
// settings and their answers, 255 in both directions, and the purge that throws away what was
// still on its way. The wire bytes are written out here.

#include "link/EventLoopClock.h"
#include "link/NetworkPort.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace zcv;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Answers like an RFC 2217 server: agrees to the options, answers each SET-* and PURGE-DATA
// (but never SET-CONTROL, as servers on a pseudo-terminal do), with what the test sets.
struct ScriptedServer
{
    ScriptedServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client = server.nextPendingConnection();
            client->write(greeting);
            QObject::connect(client, &QTcpSocket::readyRead, [this] { hear(client->readAll()); });
        });
    }

    void hear(const QByteArray& bytes)
    {
        heard += bytes;
        // Each SB ... SE of the com port option is answered; SET-BAUDRATE with answerBaud.
        pending += bytes;
        qsizetype at;
        while ((at = pending.indexOf(hex("fffa2c"))) >= 0) {
            const qsizetype end = pending.indexOf(hex("fff0"), at);
            if (end < 0) {
                return;
            }
            const QByteArray body = pending.mid(at + 3, end - at - 3);
            pending.remove(0, end + 2);
            const quint8 command = quint8(body[0]);
            if (command == 5) {
                continue; // SET-CONTROL: no answer
            }
            QByteArray value = body.mid(1);
            if (command == 1) {
                value = answerBaud;
            }
            if (command == 12 && !beforePurgeAnswer.isEmpty()) {
                client->write(beforePurgeAnswer);
            }
            client->write(hex("fffa2c") + char(command + 100) + value + hex("fff0"));
            if (command == 12) {
                client->write(afterPurgeAnswer);
            }
        }
    }

    QString address() const
    {
        return QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort());
    }

    QTcpServer server;
    QTcpSocket* client = nullptr;
    // DO COM-PORT-OPTION, WILL BINARY, DO BINARY.
    QByteArray greeting = hex("fffd2c"
                              "fffb00"
                              "fffd00");
    QByteArray answerBaud = hex("00002580"); // 9600
    QByteArray beforePurgeAnswer;
    QByteArray afterPurgeAnswer;
    QByteArray heard;
    QByteArray pending;
};

PortSettings settingsFor(const QString& address)
{
    PortSettings s;
    s.device = address;
    s.lineSettings = QStringLiteral("9600,N,8,1");
    s.inputLength = 0;
    return s;
}

} // namespace

class TestNetworkPort : public QObject
{
    Q_OBJECT
private slots:
    void settingsAreSentAndTheirAnswersAwaited();
    void serverThatWillNotEndsTheOpen_data();
    void serverThatWillNotEndsTheOpen();
    void byte255TravelsDoubledAndArrivesSingle();
    void bytesBeforeThePurgeAnswerAreThrownAway();
    void serverThatClosesStaysTheReason();
};

void TestNetworkPort::settingsAreSentAndTheirAnswersAwaited()
{
    ScriptedServer server;
    EventLoopClock clock;
    QStringList notes; // outlives the port, which notes its disconnection as it goes
    NetworkPort port(clock);
    port.setNoteSink([&](const QString& text) { notes.append(text); });

    QVERIFY2(port.open(settingsFor(server.address())), qPrintable(port.errorString()));

    // Each option offered or asked for once: WILL COM-PORT-OPTION, BINARY both ways, and
    // SUPPRESS-GO-AHEAD both ways.
    for (const char* option : {"fffb2c", "fffb00", "fffd00", "fffb03", "fffd03"}) {
        QCOMPARE(server.heard.count(hex(option)), 1);
    }
    const QByteArray settings = hex("fffa2c0100002580fff0"
                                    "fffa2c0208fff0"
                                    "fffa2c0301fff0"
                                    "fffa2c0401fff0"
                                    "fffa2c0501fff0");
    QVERIFY2(server.heard.contains(settings), server.heard.toHex().constData());
    QCOMPARE(notes.mid(1), QStringList({"set 9600 baud, 8 data bits, no parity, 1 stop bit",
                                        "server set 9600 baud", "server set data size 8",
                                        "server set parity 1", "server set stop size 1"}));

    // The upgrade's speed change reuses the connection: only the settings go out again.
    server.heard.clear();
    port.close();
    PortSettings fast = settingsFor(server.address());
    fast.lineSettings = QStringLiteral("19200,N,8,1");
    server.answerBaud = hex("00004b00");
    QVERIFY2(port.open(fast), qPrintable(port.errorString()));
    QVERIFY(server.heard.startsWith(hex("fffa2c0100004b00fff0")));
}

void TestNetworkPort::serverThatWillNotEndsTheOpen_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("answerBaud");
    QTest::addColumn<QString>("error");
    QTest::newRow("no binary") << hex("fffd2c"
                                      "fffc00")
                               << hex("00002580")
                               << "the device server refuses binary transmission";
    QTest::newRow("no com port option")
        << hex("fffe2c"
               "fffb00"
               "fffd00")
        << hex("00002580") << "the device server refuses RFC 2217 (COM-PORT-OPTION)";
    QTest::newRow("another speed")
        << hex("fffd2c"
               "fffb00"
               "fffd00")
        << hex("000012c0") << "the device server set 4800 baud instead of 9600";
}

void TestNetworkPort::serverThatWillNotEndsTheOpen()
{
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, answerBaud);
    QFETCH(QString, error);
    ScriptedServer server;
    server.greeting = greeting;
    server.answerBaud = answerBaud;
    EventLoopClock clock;
    NetworkPort port(clock);

    const Result<void> opened = port.open(settingsFor(server.address()));
    QVERIFY(!opened);
    QCOMPARE(opened.kind(), FailureKind::PortFailed);
    QCOMPARE(opened.failure().port->systemText, error);
    QCOMPARE(opened.text(), QStringLiteral("cannot open %1: %2").arg(server.address(), error));
    QVERIFY(!port.isOpen());
}

void TestNetworkPort::byte255TravelsDoubledAndArrivesSingle()
{
    ScriptedServer server;
    EventLoopClock clock;
    NetworkPort port(clock);
    QVERIFY(port.open(settingsFor(server.address())));
    server.heard.clear();

    QVERIFY(port.write(hex("41ff42")));
    QVERIFY(clock.waitUntil(2000, [&] { return server.heard.size() >= 4; }));
    QCOMPARE(server.heard, hex("41ffff42"));

    // Data with a doubled 255, split by a line state notification, which reaches nobody.
    server.client->write(hex("41ffff"
                             "fffa2c6a10fff0"
                             "42"));
    QVERIFY(clock.waitUntil(2000, [&] { return port.inputWaiting() >= 3; }));
    QCOMPARE(port.read(), hex("41ff42"));
}

void TestNetworkPort::bytesBeforeThePurgeAnswerAreThrownAway()
{
    ScriptedServer server;
    EventLoopClock clock;
    NetworkPort port(clock);
    QVERIFY(port.open(settingsFor(server.address())));
    server.beforePurgeAnswer = "?10\r";
    server.afterPurgeAnswer = "107\r";

    port.clearInput();
    QVERIFY(clock.waitUntil(2000, [&] { return port.inputWaiting() >= 4; }));
    QCOMPARE(port.read(), QByteArray("107\r"));
    QVERIFY(server.heard.endsWith(hex("fffa2c0c01fff0")));
}

// The server closes between two commands: the next command's write fails, and the reason the
// user is given is still the closed connection.
void TestNetworkPort::serverThatClosesStaysTheReason()
{
    ScriptedServer server;
    EventLoopClock clock;
    NetworkPort port(clock);
    QVERIFY(port.open(settingsFor(server.address())));
    server.client->close();
    QVERIFY(clock.waitUntil(5000, [&] {
        port.inputWaiting();
        return !port.isOpen();
    }));

    QVERIFY(!port.write("*3\r"));
    QVERIFY(port.connectionLost());
    QCOMPARE(port.errorString(),
             server.address() + QStringLiteral(": the device server closed the connection"));
}

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
