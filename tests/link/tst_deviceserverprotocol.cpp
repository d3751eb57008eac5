// The device server's protocol with no socket and no clock: the RFC 2217 agreement against
// scripted servers that agree, refuse, keep quiet, answer in pieces or close half-way, the
// serial data around telnet commands, the purges, the speed change on a kept connection and the
// time each step is given. The wire bytes are written out here.

#include "link/DeviceServerProtocol.h"

#include <QTest>

using namespace zcv;
using namespace std::chrono_literals;
using Framing = DeviceServerProtocol::Framing;
using Step = DeviceServerProtocol::Step;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// DO COM-PORT-OPTION, WILL BINARY, DO BINARY: what ser2net says first.
const char* const Greeting = "fffd2c fffb00 fffd00";
// The answers to SET-BAUDRATE 9600, SET-DATASIZE 8, SET-PARITY NONE, SET-STOPSIZE 1.
const char* const Answers9600 = "fffa2c6500002580fff0 fffa2c6608fff0 fffa2c6701fff0 fffa2c6801fff0";
const char* const Answers19200 =
    "fffa2c6500004b00fff0 fffa2c6608fff0 fffa2c6701fff0 fffa2c6801fff0";
// The settings asked for: the four above and SET-CONTROL no flow control.
const char* const Settings9600 = "fffa2c0100002580fff0 fffa2c0208fff0 fffa2c0301fff0 "
                                 "fffa2c0401fff0 fffa2c0501fff0";
const char* const Settings19200 = "fffa2c0100004b00fff0 fffa2c0208fff0 fffa2c0301fff0 "
                                  "fffa2c0401fff0 fffa2c0501fff0";
// This side's answers to the greeting (WILL COM-PORT-OPTION, DO BINARY, WILL BINARY), then what
// the server did not bring up (WILL and DO SUPPRESS-GO-AHEAD), then the settings.
const QByteArray AgreedWire = hex("fffb2c fffd00 fffb00 fffb03 fffd03") + hex(Settings9600);
// Every option offered when the server has not spoken.
const QByteArray AllOffers = hex("fffb2c fffb00 fffb03 fffd00 fffd03");

// Drives the protocol as the port does: after each piece from the server, or anything else, the
// steps that are over are ended. A row writes what happens as a list:
//   "hex bytes"   the server sends them
//   "close"       the server closes the connection
//   "time"        the step's time runs out
//   "purge"       the line throws its input away
//   "write hex"   the line writes the bytes
//   "reopen N"    the port closes and opens again at N baud on the kept connection
struct ScriptedDrive
{
    explicit ScriptedDrive(Framing framing)
    {
        protocol.begin(framing, 9600);
        settle();
    }

    void run(const QStringList& script, qsizetype piece)
    {
        for (const QString& act : script) {
            if (act == "close") {
                protocol.connectionEnded();
            } else if (act == "time") {
                protocol.endStep();
            } else if (act == "purge") {
                protocol.purgeInput();
            } else if (act.startsWith("write ")) {
                const QByteArray bytes = hex(qPrintable(act.mid(6)));
                wire += protocol.framed(bytes);
                protocol.written(bytes.size(), 0);
            } else if (act.startsWith("reopen ")) {
                protocol.close();
                protocol.reopen(act.mid(7).toInt());
            } else {
                const QByteArray bytes = hex(qPrintable(act));
                for (qsizetype at = 0; at < bytes.size(); at += piece) {
                    protocol.receive(
                        QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
                    settle();
                }
            }
            settle();
        }
    }

    void settle()
    {
        while (protocol.step() != Step::None && protocol.stepOver()) {
            protocol.endStep();
        }
        for (const QByteArray& message : protocol.takeOutgoing()) {
            wire += message;
        }
        notes += protocol.takeNotes();
    }

    QString failureText() const
    {
        return protocol.failure() ? protocol.failure()->systemText : QString();
    }

    bool inUse() const
    {
        return protocol.failure() && protocol.failure()->kind == OpenFailure::ServerInUse;
    }

    DeviceServerProtocol protocol;
    QByteArray wire;
    QStringList notes;
};

} // namespace

class TestDeviceServerProtocol : public QObject
{
    Q_OBJECT
private slots:
    void scriptedServer_data();
    void scriptedServer();
    void scriptedServerOneByteAtATime_data() { scriptedServer_data(); }
    void scriptedServerOneByteAtATime();
    void eachStepWaitsItsOwnTime();
    void notesTellTheSettingsAndTheirAnswers();
};

void TestDeviceServerProtocol::scriptedServer_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("failure"); // empty when the line opened
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("data"); // what the line has to read at the end

    const QString inUseText = hexOf("Port already in use\r\n");
    const QString tooLate = "the device server did not answer the line settings within 3 s";

    QTest::newRow("agrees") << false << QStringList{Greeting, Answers9600} << "" << false
                            << AgreedWire << QByteArray();
    QTest::newRow("agrees after a quiet greeting")
        << false << QStringList{"time", Greeting, Answers9600} << "" << false
        << AllOffers + hex(Settings9600) << QByteArray();
    QTest::newRow("answers a repeated option once")
        << false << QStringList{"fffd2c fffb00 fffd00 fffb05", "fffd00 fffb05", Answers9600} << ""
        << false
        << hex("fffb2c fffd00 fffb00 fffe05 fffb03 fffd03") + hex(Settings9600) + hex("fffe05")
        << QByteArray();
    QTest::newRow("refuses the baud rate")
        << false
        << QStringList{Greeting, "fffa2c65000012c0fff0 fffa2c6608fff0 fffa2c6701fff0 "
                                 "fffa2c6801fff0"}
        << "the device server set 4800 baud instead of 9600" << false << AgreedWire << QByteArray();
    QTest::newRow("refuses binary")
        << false << QStringList{"fffd2c fffc00"} << "the device server refuses binary transmission"
        << false << hex("fffb2c fffb00 fffb03 fffd00 fffd03") << QByteArray();
    QTest::newRow("refuses the com port option")
        << false << QStringList{"fffe2c fffb00 fffd00"}
        << "the device server refuses RFC 2217 (COM-PORT-OPTION)" << false
        << hex("fffd00 fffb00 fffb2c fffb03 fffd03") << QByteArray();
    QTest::newRow("never agrees")
        << false << QStringList{"time", "time"}
        << "the device server did not agree to RFC 2217 within 3 s (is the port set to "
           "telnet(rfc2217)?)"
        << false << AllOffers << QByteArray();
    QTest::newRow("never answers the settings")
        << false << QStringList{Greeting, "time"} << tooLate << false << AgreedWire << QByteArray();
    QTest::newRow("answers three settings of four")
        << false
        << QStringList{Greeting, "fffa2c6500002580fff0 fffa2c6608fff0 fffa2c6701fff0", "time"}
        << tooLate << false << AgreedWire << QByteArray();
    QTest::newRow("a notification between data bytes")
        << false << QStringList{Greeting, Answers9600, "41 fffa2c6a10fff0 42"} << "" << false
        << AgreedWire << hex("4142");
    QTest::newRow("IAC doubled in data")
        << false << QStringList{Greeting, Answers9600, "41ffff42", "write 41ff42"} << "" << false
        << AgreedWire + hex("41ffff42") << hex("41ff42");
    QTest::newRow("turned away with a text")
        << false << QStringList{inUseText, "close"} << "Port already in use" << true << AllOffers
        << QByteArray();
    QTest::newRow("closes at once")
        << false << QStringList{"close"} << "" << true << QByteArray() << QByteArray();
    QTest::newRow("closes during the options")
        << false << QStringList{"fffd2c", "close"} << "" << true
        << hex("fffb2c fffb00 fffb03 fffd00 fffd03") << QByteArray();
    QTest::newRow("closes during the settings")
        << false << QStringList{Greeting, "close"} << "" << true << AgreedWire << QByteArray();
    QTest::newRow("changes the speed on the kept connection")
        << false << QStringList{Greeting, Answers9600, "reopen 19200", "time", Answers19200} << ""
        << false << AgreedWire + hex(Settings19200) << QByteArray();
    QTest::newRow("keeps the speed on the kept connection")
        << false << QStringList{Greeting, Answers9600, "reopen 9600", "41"} << "" << false
        << AgreedWire << hex("41");
    // A kept connection that served a job: no second client turned away.
    QTest::newRow("closes during a speed change")
        << false << QStringList{Greeting, Answers9600, "reopen 19200", "close", "time"}
        << "the device server closed the connection" << false << AgreedWire + hex(Settings19200)
        << QByteArray();
    QTest::newRow("throws away what came before the purge's answer")
        << false << QStringList{Greeting, Answers9600, "purge", "3f31300d fffa2c7001fff0 3130370d"}
        << "" << false << AgreedWire + hex("fffa2c0c01fff0") << QByteArray("107\r");
    QTest::newRow("an output purge's answer ends no throwing away")
        << false
        << QStringList{Greeting, Answers9600, "purge", "fffa2c7002fff0 41 fffa2c7001fff0 42"} << ""
        << false << AgreedWire + hex("fffa2c0c01fff0") << hex("42");
    QTest::newRow("raw: turned away with a text")
        << true << QStringList{inUseText, "close"} << "Port already in use" << true << QByteArray()
        << QByteArray();
    // What came before the line opened is nobody's; then the bytes pass as they are.
    QTest::newRow("raw: the line") << true << QStringList{"41ff", "time", "42ff43", "write 44ff"}
                                   << "" << false << hex("44ff") << hex("42ff43");
}

void TestDeviceServerProtocol::scriptedServer()
{
    QFETCH(bool, raw);
    QFETCH(QStringList, script);
    QFETCH(QString, failure);
    QFETCH(bool, inUse);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, data);
    ScriptedDrive drive(raw ? Framing::Raw : Framing::Rfc2217);

    drive.run(script, 1 << 20);

    QCOMPARE(drive.protocol.step(), Step::None);
    QCOMPARE(drive.failureText(), failure);
    QCOMPARE(drive.inUse(), inUse);
    QCOMPARE(drive.protocol.lineOpen(), failure.isEmpty() && !inUse);
    QCOMPARE(drive.wire.toHex(' '), wire.toHex(' '));
    QCOMPARE(drive.protocol.takeData(1 << 20), data);
}

// A server's words may come a byte at a time: the outcome and the data are the same.
void TestDeviceServerProtocol::scriptedServerOneByteAtATime()
{
    QFETCH(bool, raw);
    QFETCH(QStringList, script);
    QFETCH(QString, failure);
    QFETCH(bool, inUse);
    QFETCH(QByteArray, data);
    ScriptedDrive whole(raw ? Framing::Raw : Framing::Rfc2217);
    whole.run(script, 1 << 20);
    ScriptedDrive pieces(raw ? Framing::Raw : Framing::Rfc2217);

    pieces.run(script, 1);

    QCOMPARE(pieces.protocol.step(), Step::None);
    QCOMPARE(pieces.failureText(), failure);
    QCOMPARE(pieces.inUse(), inUse);
    QCOMPARE(pieces.notes, whole.notes);
    QCOMPARE(pieces.protocol.takeData(1 << 20), data);
}

void TestDeviceServerProtocol::eachStepWaitsItsOwnTime()
{
    DeviceServerProtocol protocol;
    protocol.begin(Framing::Rfc2217, 9600);
    QCOMPARE(protocol.step(), Step::Greeting);
    QCOMPARE(protocol.stepTime(0), 250ms);
    QVERIFY(!protocol.stepOver());
    protocol.endStep(); // the server kept quiet
    QCOMPARE(protocol.step(), Step::Options);
    QCOMPARE(protocol.stepTime(0), 3000ms);
    protocol.receive(hex(Greeting));
    QVERIFY(protocol.stepOver());
    protocol.endStep();
    QCOMPARE(protocol.step(), Step::Settings);
    QCOMPARE(protocol.stepTime(0), 3000ms);
    protocol.receive(hex(Answers9600));
    QVERIFY(protocol.stepOver());
    protocol.endStep();
    QVERIFY(protocol.lineOpen());
    protocol.takeOutgoing();

    // 96 bytes at 9600 baud, 10 bits each, take 100 ms on the line; the next 96 follow them.
    protocol.written(96, 1000);
    protocol.written(96, 1050);
    protocol.purgeOutput(1199);
    QCOMPARE(protocol.takeOutgoing(), QList<QByteArray>{hex("fffa2c0c02fff0")});
    protocol.purgeOutput(1200);
    QCOMPARE(protocol.takeOutgoing(), QList<QByteArray>());

    // A speed change first waits until the line has sent them, and 50 ms more; then the
    // settings go out.
    protocol.close();
    protocol.reopen(19200);
    QCOMPARE(protocol.step(), Step::Drain);
    QCOMPARE(protocol.stepTime(1040), 210ms);
    QCOMPARE(protocol.stepTime(5000), 50ms);
    QVERIFY(!protocol.stepOver());
    QCOMPARE(protocol.takeOutgoing(), QList<QByteArray>());
    protocol.endStep();
    QCOMPARE(protocol.step(), Step::Settings);
    QCOMPARE(protocol.stepTime(5000), 3000ms);
    QCOMPARE(protocol.takeOutgoing().join().toHex(' '), hex(Settings19200).toHex(' '));
}

void TestDeviceServerProtocol::notesTellTheSettingsAndTheirAnswers()
{
    ScriptedDrive drive(Framing::Rfc2217);
    drive.run({Greeting, Answers9600, "reopen 19200", "time", Answers19200}, 1 << 20);
    QCOMPARE(
        drive.notes,
        QStringList({"set 9600 baud, 8 data bits, no parity, 1 stop bit", "server set 9600 baud",
                     "server set data size 8", "server set parity 1", "server set stop size 1",
                     "set 19200 baud, 8 data bits, no parity, 1 stop bit", "server set 19200 baud",
                     "server set data size 8", "server set parity 1", "server set stop size 1"}));
}

QTEST_GUILESS_MAIN(TestDeviceServerProtocol)
#include "tst_deviceserverprotocol.moc"
