// What "zcv ports" reports, on a fed listing and a fake port: COM1 to COM10 with what to do about
// a port that does not open, and the adapters present with the COM ports mapped to them.

#include "FakeSerialDevices.h"
#include "FakeSerialPort.h"
#include "PortAnswers.h"
#include "PortSessionBench.h"
#include "PortsReport.h"
#include "ScriptedPrompts.h"

#include "app/PortNaming.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::cli;
using namespace zcv::test;

namespace {

// A by-id link that stands in config.ini as COM3 but belongs to neither adapter in the listing.
// The same string is the key for the port's open failure, so both must match to the letter.
const QString Unplugged = QStringLiteral(
    "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");

// Sets only the kind and the system's text; a test adds group, user or holder itself where the
// advice needs them. The expected lines show wording that goes with the kind, and "what the system
// says" appears in none of them.
OpenFailure failure(OpenFailure::Kind kind)
{
    OpenFailure f;
    f.kind = kind;
    f.systemText = QStringLiteral("what the system says");
    return f;
}

} // namespace

class TestPortsReport : public QObject
{
    Q_OBJECT
private slots:
    void comPortsAndAdapters();
    void noAdapterPresent();
    void deviceServersConnectOrSayWhy();

private:
    // Shared by the test functions, so each uses a file name of its own: config.ini, servers.ini,
    // and missing.ini, which is never written.
    QTemporaryDir dir_;
};

void TestPortsReport::comPortsAndAdapters()
{
    // COM1 and COM5 name the FTDI adapter by its link and by its device, COM2 and COM4 the other
    // adapter by its device and by a link; COM3 an adapter that was unplugged since.
    const QString config = dir_.filePath("config.ini");
    {
        // The block ends the file's life before the bench is made: its destructor flushes and
        // closes it, so the settings are on disk when they are read.
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Ports]\nCOM1=" + FtdiById.toLatin1() + "\nCOM2=/dev/ttyACM0\nCOM3=" +
                Unplugged.toLatin1() + "\nCOM4=/tmp/ttyZCV\nCOM5=/dev/ttyUSB0\n");
    }
    // Declared before the selection that gets its address, so it outlives it.
    FakeSerialDevices devices = twoAdapters();
    PortSessionBench line(config);
    FakeSerialPort& port = line.port;
    // Group and user end up in the advice: "sudo adduser alice dialout".
    OpenFailure denied = failure(OpenFailure::PermissionDenied);
    denied.group = QStringLiteral("dialout");
    denied.user = QStringLiteral("alice");
    port.setOpenFailure("/dev/ttyACM0", denied);
    port.setOpenFailure(Unplugged, failure(OpenFailure::NoSuchDevice));
    OpenFailure held = failure(OpenFailure::Busy);
    held.holder = QStringLiteral("minicom");
    held.holderPid = 1500;
    port.setOpenFailure("/tmp/ttyZCV", held);
    // COM6 to COM10 are not in config.ini and fall back to /dev/ttyS5 to /dev/ttyS9, one below the
    // COM number. They need a failure each, since the fake port opens whatever has none, as COM1
    // and COM5 show.
    for (int n = 6; n <= 10; ++n) {
        port.setOpenFailure(QStringLiteral("/dev/ttyS%1").arg(n - 1),
                            failure(OpenFailure::NoSuchDevice));
    }
    ComPortSelection probed(line.session, line.prompts, config, &devices);
    probed.ProbeComPorts();
    QVERIFY(portsSettled(probed));

    const QStringList ports = comPortLines(probed, config, devices);
    // Ten ports plus one advice line each for COM2 and COM4. That shifts the later indexes: COM5
    // is at 6 and COM10 at 11.
    QCOMPARE(ports.size(), 12);
    QCOMPARE(ports[0], "COM1   " + FtdiById + "  opens");
    // Device names are padded to 14 columns and followed by two spaces; a longer one, such as
    // COM1's link, pushes its result to the right.
    QCOMPARE(ports[1], QStringLiteral("COM2   /dev/ttyACM0    does not open: permission denied"));
    QCOMPARE(ports[2], QStringLiteral("       Only members of the group \"dialout\" may open it: "
                                      "add yourself with \"sudo adduser alice dialout\", then log "
                                      "out and in again."));
    // The devices that do exist follow the table: no advice under the port.
    QCOMPARE(ports[3], "COM3   " + Unplugged + "  does not open: no such device");
    QCOMPARE(ports[4], QStringLiteral("COM4   /tmp/ttyZCV     does not open: in use by minicom "
                                      "(process 1500)"));
    QCOMPARE(ports[5], QStringLiteral("       Close that program, or stop it with \"kill 1500\", "
                                      "then try again."));
    QCOMPARE(ports[6], QStringLiteral("COM5   /dev/ttyUSB0    opens"));
    QCOMPARE(ports[11], QStringLiteral("COM10  /dev/ttyS9      does not open: no such device"));

    // Ports are grouped by the device they lead to, however config.ini names it: COM4's
    // /tmp/ttyZCV counts for /dev/ttyACM0. COM3 leads to no listed device and is absent.
    QCOMPARE(deviceLines(devices, config),
             (QStringList{"Serial devices present:", "  /dev/ttyUSB0  = COM1, COM5",
                          "      FT232R USB UART, FTDI, serial number A50285BI, USB 0403:6001",
                          "      " + FtdiById, "  /dev/ttyACM0  = COM2, COM4",
                          "      USB Serial, USB 2341:0043"}));

    // Unplugged: the FTDI adapter is no longer listed, and its ports map to nothing present.
    devices.unplug("/dev/ttyUSB0");
    QCOMPARE(deviceLines(devices, config),
             (QStringList{"Serial devices present:", "  /dev/ttyACM0  = COM2, COM4",
                          "      USB Serial, USB 2341:0043"}));
}

void TestPortsReport::noAdapterPresent()
{
    const FakeSerialDevices none;
    // With nothing to list, the heading itself ends in "none" and no further line follows.
    QCOMPARE(deviceLines(none, dir_.filePath("missing.ini")),
             QStringList{"Serial devices present: none"});
}

void TestPortsReport::deviceServersConnectOrSayWhy()
{
    const QString config = dir_.filePath("servers.ini");
    {
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Ports]\nCOM1=rfc2217://plant-7:4001\nCOM2=tcp://10.0.0.9:4002\n"
                "COM3=rfc2217://gone.example:4001\n");
    }
    FakeSerialDevices devices = twoAdapters();
    PortSessionBench line(config);
    FakeSerialPort& port = line.port;
    // Refused and host not found are separate kinds because each brings its own advice line.
    port.setOpenFailure("tcp://10.0.0.9:4002", failure(OpenFailure::ConnectionRefused));
    port.setOpenFailure("rfc2217://gone.example:4001", failure(OpenFailure::HostNotFound));
    ComPortSelection probed(line.session, line.prompts, config, &devices);
    probed.ProbeComPorts();
    QVERIFY(portsSettled(probed));

    const QStringList ports = comPortLines(probed, config, devices);
    // Three ports and two advice lines. The rest is left out: COM4 to COM10 are not set up here. A
    // server that answers "connects", where a device "opens".
    QCOMPARE(ports.mid(0, 5),
             QStringList({"COM1   rfc2217://plant-7:4001  connects",
                          "COM2   tcp://10.0.0.9:4002  does not open: connection refused",
                          "       The device server is down or the port number is wrong: check "
                          "both.",
                          "COM3   rfc2217://gone.example:4001  does not open: host name not found",
                          "       Check the name, or give the device server's IP address."}));
}

QTEST_GUILESS_MAIN(TestPortsReport)
#include "tst_portsreport.moc"
