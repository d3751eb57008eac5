// The wire trace: its layout fixed by a golden trace of one "*3" exchange on the virtual clock,
// the password kept out of it, bytes grouped as they arrive, and the bound on its file.

#include "TestBench.h"
#include "TestFiles.h"

#include "link/ControllerCommands.h"
#include "link/TraceFormat.h"
#include "link/TracedPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// A link whose port is traced into a file, on the virtual clock.
struct TracedLine
{
    // The lambdas for the time and the port name stand in for real hardware: time comes from the
    // virtual clock, and port number n is called COMn.
    explicit TracedLine(const QString& tracePath)
        : port(clock), traced(port),
          link(traced, clock, [](int n) { return QStringLiteral("COM%1").arg(n); })
    {
        // The trace counts microseconds and the clock milliseconds, so 500 ms becomes 500000 and
        // is printed as 500.000. The lambda holds this, so the struct has to stay where it was
        // built while the trace lives.
        auto trace = std::make_unique<WireTrace>(tracePath, QStringLiteral("a test"),
                                                 [this] { return clock.nowMs() * 1000; });
        (void)trace->begin(); // a trace that cannot be written shows in its file's content
        // The traced port owns the trace from here on, so the trace ends with this struct at the
        // latest. The tests therefore keep a TracedLine in an inner block and read the file behind
        // it.
        traced.setTrace(std::move(trace));
        link.setComPortNumber(1);
    }

    // The order of the members matters: port is built from clock, traced from port, and link from
    // traced and clock. They are destroyed in reverse, so none outlives what it refers to.
    VirtualClock clock;
    FakeSerialPort port;
    TracedPort traced;
    SerialLink link;
};

// Reads everything waiting, as the mix log download does.
void readWaiting(SerialPort& port)
{
    // The bytes themselves are dropped, because the tests look at what the trace wrote about them.
    while (port.inputWaiting() > 0) {
        port.read();
    }
}

} // namespace

class TestWireTrace : public QObject
{
    Q_OBJECT
private slots:
    void goldenTraceOfOneIdentification();
    void timeColumn_data();
    void timeColumn();
    void passwordNeverReachesTheTrace_data();
    void passwordNeverReachesTheTrace();
    void bytesThatArriveApartGoOnLinesOfTheirOwn();
    void failedOpenAndLostPortAreNoted();
    void fileStartsAnewPastItsLimit();

private:
    // Shared by the tests of this class, so each trace has a file name of its own.
    QTemporaryDir dir_;
};

void TestWireTrace::goldenTraceOfOneIdentification()
{
    const QString path = dir_.filePath("golden.txt");
    {
        TracedLine line(path);
        ScriptedPeer unit([](const QByteArray& command) {
            // The reply ends in CR LF, but the exchange stops at the CR. The LF stays in the port,
            // so that the close has something to throw away.
            return command == "*3" ? QList<PeerReply>{{0, "ZC05 V7.6\r\n"}} : QList<PeerReply>{};
        });
        line.port.setPeer(&unit);
        QVERIFY(line.link.openStanding());
        const CommandReply reply = line.link.SendCommand("*3", 500);
        QVERIFY(reply.received());
        QCOMPARE(reply.text, QByteArray("ZC05 V7.6"));
        // Moves the close to 500 + 20 = 520 ms, apart from the reply in the time column.
        line.clock.advance(20);
        line.traced.close(); // the LF behind the CR is thrown away with the port
    }
    // Compared byte for byte, so a change to the layout or to the order of the port calls shows
    // here. Bytes without a printable character, such as the CR (0d), stand as a dot in the text
    // field.
    const QByteArray golden =
        "# wire trace of a test\n"
        "# ms since the trace began; > sent, < received, - port event; bytes in hex, then as "
        "text\n"
        "     0.000 - open COM1 9600,N,8,1 text, input length 1, input buffer 1024\n"
        "     0.000 - clear output\n"
        "     0.000 - clear input\n"
        "     0.000 - clear output\n"
        "     0.000 - clear input\n"
        "     0.000 > 2a 33 0d |*3.|\n"
        "   500.000 < 5a 43 30 35 20 56 37 2e 36 0d |ZC05 V7.6.|\n"
        "   520.000 - close, thrown away: 0a |.|\n"
        "   520.000 - trace ends\n";
    QCOMPARE(readFile(path), golden);
}

void TestWireTrace::timeColumn_data()
{
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("start") << qint64(0) << QByteArray("     0.000 > 41 |A|\n");
    QTest::newRow("microseconds") << qint64(5) << QByteArray("     0.005 > 41 |A|\n");
    // 1234567 microseconds are 1234.567 ms, padded on the left to ten characters.
    QTest::newRow("seconds") << qint64(1234567) << QByteArray("  1234.567 > 41 |A|\n");
    // A day is 86400000 ms, twelve characters with the decimals: the column grows and no digit is
    // cut. The microseconds exceed 32 bits, hence qint64.
    QTest::newRow("a day") << qint64(86400000000) << QByteArray("86400000.000 > 41 |A|\n");
}

void TestWireTrace::timeColumn()
{
    QFETCH(qint64, us);
    QFETCH(QByteArray, line);
    QCOMPARE(trace::line(us, trace::Sent, trace::bytesField("A")), line);
}

void TestWireTrace::passwordNeverReachesTheTrace_data()
{
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<int>("replyDelayMs"); // of the unit's answer to a read of the password
    QTest::addColumn<bool>("shown");       // the value 4711 may show

    const QByteArray readPassword = commands::readSystemParameter(104);
    // Here the value travels in the command itself, so the sent line must be masked.
    QTest::newRow("restore of the password")
        << QByteArrayList{commands::writeSystemParameter(104, "4711")} << 0 << false;
    QTest::newRow("backup of the password") << QByteArrayList{readPassword} << 0 << false;
    // The reply comes after the exchange gave up: the next exchange throws it away.
    QTest::newRow("late reply thrown away") << QByteArrayList{readPassword, "*3"} << 700 << false;
    // Extra blanks, a small w and a leading zero: the parameter must be recognised by its number
    // and not by the exact spelling.
    QTest::newRow("loosely written") << QByteArrayList{"#  w 0 0104 4711"} << 0 << false;
    // This row and the next guard against masking too much: a neighbouring number, and the same
    // number in a recipe, are not the password.
    QTest::newRow("parameter 105 shows")
        << QByteArrayList{commands::writeSystemParameter(105, "4711")} << 0 << true;
    QTest::newRow("recipe parameter 104 shows")
        << QByteArrayList{commands::writeRecipeParameter(1, 104, "4711")} << 0 << true;
}

void TestWireTrace::passwordNeverReachesTheTrace()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(int, replyDelayMs);
    QFETCH(bool, shown);

    const QString path =
        dir_.filePath(QStringLiteral("secret-%1.txt").arg(QTest::currentDataTag()));
    {
        TracedLine line(path);
        ScriptedPeer unit([&](const QByteArray& command) {
            // A read of the password is answered with the value after the row's delay; other #
            // commands get "!" and the rest an identification, both at once.
            if (command == commands::readSystemParameter(104)) {
                return QList<PeerReply>{{replyDelayMs, "4711\r"}};
            }
            return QList<PeerReply>{{0, command.startsWith('#') ? "!\r" : "ZC05\r"}};
        });
        line.port.setPeer(&unit);
        QVERIFY(line.link.openStanding());
        for (const QByteArray& command : commands) {
            line.link.SendCommand(command, 500);
            // Lets a reply that is 700 ms late arrive after the 500 ms exchange but before the
            // next command goes out.
            line.clock.advance(1000);
        }
    }
    const QByteArray trace = readFile(path);
    // The value could leak through either field of a line, so it is looked for as text and as the
    // hex of its four digits. A masked value leaves one pair of stars per byte in the hex field
    // and one star in the text field.
    QCOMPARE(trace.contains("4711"), shown);
    QCOMPARE(trace.contains("34 37 31 31"), shown);
    QCOMPARE(trace.contains("** ** ** **") && trace.contains("****"), !shown);
}

void TestWireTrace::bytesThatArriveApartGoOnLinesOfTheirOwn()
{
    const QString path = dir_.filePath("groups.txt");
    {
        TracedLine line(path);
        QVERIFY(line.link.openStanding());
        // Delivered at 0 ms and read at 5 ms, then delivered at 5 ms and read at 105 ms: the lines
        // carry the time of the read. The bytes must not be joined into one line.
        line.port.deliver("AB");
        line.clock.advance(5);
        readWaiting(line.traced);
        line.port.deliver("CD");
        line.clock.advance(100);
        readWaiting(line.traced);
    }
    const QByteArray trace = readFile(path);
    QVERIFY2(trace.contains("     5.000 < 41 42 |AB|\n   105.000 < 43 44 |CD|\n"), trace);
}

void TestWireTrace::failedOpenAndLostPortAreNoted()
{
    const QString path = dir_.filePath("events.txt");
    {
        TracedLine line(path);
        OpenFailure denied;
        denied.kind = OpenFailure::PermissionDenied;
        denied.systemText = QStringLiteral("Permission denied");
        // The refusal is tied to COM2, so the same link can open COM1 right afterwards. Both the
        // kind and the system's text are expected in the trace.
        line.port.setOpenFailure("COM2", denied);
        line.link.setComPortNumber(2);
        QVERIFY(!line.link.openStanding());
        line.link.setComPortNumber(1);
        QVERIFY(line.link.openStanding());
        // Closes the inner port behind the back of the traced one, which can notice it at its next
        // call, the inputWaiting below.
        line.port.close(); // the device goes away under the utility
        line.traced.inputWaiting();
    }
    const QByteArray trace = readFile(path);
    QVERIFY2(trace.contains("- open COM2 9600,N,8,1 text, input length 1, input buffer 1024 "
                            "failed: permission denied: Permission denied\n"),
             trace);
    QVERIFY2(trace.contains("- the port closed under the utility"), trace);
}

void TestWireTrace::fileStartsAnewPastItsLimit()
{
    const QString path = dir_.filePath("bounded.txt");
    constexpr qint64 limit = 600;
    {
        qint64 now = 0;
        WireTrace trace(
            path, QStringLiteral("a test"), [&] { return now; }, limit);
        QVERIFY(trace.begin());
        for (int i = 0; i < 20; ++i) {
            // Such a line has 34 bytes, so 20 of them make 680 and pass the limit of 600 even
            // without the head. The time goes up by one microsecond an event.
            trace.event(now++,
                        QStringLiteral("event %1 on the line").arg(i, 2, 10, QLatin1Char('0')));
        }
    }
    const QByteArray earlier = readFile(path + ".1");
    const QByteArray later = readFile(path);
    QVERIFY(earlier.startsWith("# wire trace of a test\n"));
    QVERIFY(later.startsWith("# wire trace of a test\n"));
    QVERIFY(later.contains("# continued; the part before is in " + (path + ".1").toUtf8()));
    // The limit may be overrun by a last line, but not by more than 100 bytes.
    QVERIFY(earlier.size() < limit + 100 && later.size() < limit + 100);
    // Nothing lost at the seam: every event is in one file or the other, in order.
    const QByteArray both = earlier + later;
    qsizetype at = 0;
    for (int i = 0; i < 20; ++i) {
        // Searching on from the previous hit makes the check one of order as well as of presence.
        at = both.indexOf(QStringLiteral("- event %1 on").arg(i, 2, 10, QLatin1Char('0')).toUtf8(),
                          at);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("event %1").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestWireTrace)
#include "tst_wiretrace.moc"
