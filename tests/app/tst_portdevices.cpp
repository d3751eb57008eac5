// The serial devices present and the COM ports mapped to them, on a fed listing: which device a
// port's path names, what is saved when a port is mapped, and a newly mapped port probed again.

#include "FakeSerialDevices.h"
#include "PortAnswers.h"
#include "PortSessionBench.h"
#include "TestBench.h"
#include "TestFiles.h"
#include "WhyNot.h"

#include "app/ComPortSelection.h"
#include "app/IniFile.h"
#include "app/PortDevices.h"
#include "app/PortNaming.h"
#include "link/QtSerialDevices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Writes the bytes as they are: without the Text flag no line end is translated, which the
// byte-for-byte comparisons rely on. The file is closed when the function returns, so it can be
// read right after.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The port menu's world: ports named through the settings file, as the window names them.
struct PortsBench
{
    // The port and the prompts are references into the line bench, and the selection takes the
    // session, prompts, path and devices. The members therefore have to stay in this order.
    explicit PortsBench(const QString& configPath)
        : path(configPath), devices(twoAdapters()), line(configPath), port(line.port),
          prompts(line.prompts), selection(line.session, prompts, path, &devices)
    {
        // Of the default devices only /dev/ttyS0 (COM1) is there.
        for (int n = 2; n <= ComPortSelection::PortCount; ++n) {
            // COM n defaults to /dev/ttyS(n-1), so the loop from COM2 on makes /dev/ttyS1 and
            // those after it fail and leaves /dev/ttyS0 working.
            OpenFailure missing;
            missing.kind = OpenFailure::NoSuchDevice;
            missing.systemText = QStringLiteral("No such file or directory");
            port.setOpenFailure(QStringLiteral("/dev/ttyS%1").arg(n - 1), missing);
        }
    }

    QString path;
    FakeSerialDevices devices;
    PortSessionBench line;
    FakeSerialPort& port;
    ScriptedPrompts& prompts;
    ComPortSelection selection;
};

} // namespace

class TestPortDevices : public QObject
{
    Q_OBJECT
private slots:
    void deviceAPathNames_data();
    void deviceAPathNames();
    void pathSavedForANamedDevice_data();
    void pathSavedForANamedDevice();
    void savingAMappingKeepsTheRestOfTheFile();
    void pathsTheFileCannotHoldAreRefused_data();
    void pathsTheFileCannotHoldAreRefused();
    void newlyMappedPortIsProbedAndEnabled();
    void newlyMappedPortThatFailsSaysWhy();
    void chosenPortMovesToItsNewDevice();
    void withoutAnyPortTheMappedOneIsChosen();
    void systemListingFindsTheByIdLink();

private:
    // Shared by all slots of the class. Each slot uses a file name of its own, so no mapping saved
    // by one is seen by another.
    QTemporaryDir dir_;
};

void TestPortDevices::deviceAPathNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("device"); // empty: none of the present devices

    QTest::newRow("by-id link") << FtdiById << "/dev/ttyUSB0";
    QTest::newRow("device") << "/dev/ttyUSB0"
                            << "/dev/ttyUSB0";
    // A bare name counts as well as the full path, so "ttyUSB0" finds /dev/ttyUSB0.
    QTest::newRow("short name") << "ttyUSB0"
                                << "/dev/ttyUSB0";
    QTest::newRow("adapter without link") << "/dev/ttyACM0"
                                          << "/dev/ttyACM0";
    // This path matches no field of the listed adapter; it is found only by following the link to
    // its device.
    QTest::newRow("other link to it") << "/tmp/ttyZCV"
                                      << "/dev/ttyACM0";
    QTest::newRow("unplugged since mapped")
        << "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"
        << "";
    // A path can exist without being one of the listed adapters. It names none here, yet the table
    // below shows that it may still be saved.
    QTest::newRow("there, but no adapter") << "/dev/pts/3"
                                           << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestPortDevices::deviceAPathNames()
{
    QFETCH(QString, path);
    QFETCH(QString, device);
    const FakeSerialDevices devices = twoAdapters();
    const auto named = deviceNamedBy(path, devices.devices(), devices);
    // No match is compared as an empty string, which is what the rows without a device expect.
    QCOMPARE(named ? named->device : QString(), device);
}

void TestPortDevices::pathSavedForANamedDevice_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("saved"); // empty: refused
    QTest::addColumn<QString>("error"); // part of the reason

    // The by-id link is preferred because it stays with the adapter, while a number such as
    // ttyUSB0 can change when adapters are plugged in again.
    QTest::newRow("device with a by-id link: the link") << "/dev/ttyUSB0" << FtdiById << "";
    QTest::newRow("short name") << "ttyUSB0" << FtdiById << "";
    QTest::newRow("the link itself") << FtdiById << FtdiById << "";
    QTest::newRow("device without link") << "/dev/ttyACM0"
                                         << "/dev/ttyACM0"
                                         << "";
    QTest::newRow("other device that is there") << "/dev/pts/3"
                                                << "/dev/pts/3"
                                                << "";
    // A network address is not looked up among the present devices, only its form is checked.
    QTest::newRow("network address, as typed") << "rfc2217://plant-7:4001"
                                               << "rfc2217://plant-7:4001"
                                               << "";
    QTest::newRow("malformed network address")
        << "tcp://plant-7"
        << ""
        << "tcp://plant-7: the port is missing: add \":PORT\" after the host";
    // The reason lists the devices that are there, so that the user can pick one of them.
    QTest::newRow("nothing there")
        << "/dev/ttyUSB9"
        << ""
        << "/dev/ttyUSB9: no such device (present: /dev/ttyUSB0, /dev/ttyACM0)";
}

void TestPortDevices::pathSavedForANamedDevice()
{
    QFETCH(QString, named);
    QFETCH(QString, saved);
    QFETCH(QString, error);
    const FakeSerialDevices devices = twoAdapters();
    const Result<QString> path = pathToSaveFor(named, devices);
    // The error column decides which branch runs; an empty one means the path must be accepted.
    if (error.isEmpty()) {
        QVERIFY2(path, qPrintable(whyNot(path)));
        QCOMPARE(*path, saved);
    } else {
        QVERIFY(!path);
        QCOMPARE(path.kind(), FailureKind::PortFailed);
        QCOMPARE(path.text(), error);
    }
}

void TestPortDevices::savingAMappingKeepsTheRestOfTheFile()
{
    const QString path = dir_.filePath("keep.ini");
    // A comment, blank lines, CRLF line ends and sections on both sides of [Ports]: all of it must
    // survive a save.
    writeAll(path, "; the technician's notes\r\n[Window]\r\nLeft=10\r\n\r\n[Ports]\r\n"
                   "COM1=/dev/ttyS0\r\n\r\n[Settings]\r\nPort=1\r\n");
    QVERIFY(saveComPortDevice(3, FtdiById, path));
    // COM1 already has a line and is changed in place, while COM3 had none and gets a new line at
    // the end of its section, before the blank line.
    QVERIFY(saveComPortDevice(1, "/dev/ttyACM0", path));
    QCOMPARE(readFile(path), "; the technician's notes\r\n[Window]\r\nLeft=10\r\n\r\n[Ports]\r\n"
                             "COM1=/dev/ttyACM0\r\nCOM3=" +
                                 FtdiById.toLatin1() + "\r\n\r\n[Settings]\r\nPort=1\r\n");
    QCOMPARE(deviceForComPort(3, path), FtdiById);
}

void TestPortDevices::pathsTheFileCannotHoldAreRefused_data()
{
    QTest::addColumn<QString>("path");

    // Written as it stands, this value would end its own line and add a [Settings] section that
    // sets Port to 9.
    QTest::newRow("line break") << "/dev/ttyUSB0\r\n[Settings]\r\nPort=9";
    QTest::newRow("control character") << QStringLiteral("/dev/tty\x01USB0");
    // The quotes are part of the path itself here, not just of the C++ string.
    QTest::newRow("quoted") << "\"/dev/ttyUSB0\"";
    QTest::newRow("blank around") << " /dev/ttyUSB0";
    QTest::newRow("empty") << "";
    // "/dev/" has 5 characters and 145 more follow, which makes 150.
    QTest::newRow("150 characters") << "/dev/" + QString(145, 'x');
    // The euro sign has no code in Latin-1, so it could not be read back as it was given.
    QTest::newRow("beyond Latin-1") << QStringLiteral("/dev/tty\u20ac");
}

void TestPortDevices::pathsTheFileCannotHoldAreRefused()
{
    QFETCH(QString, path);
    const QString file = dir_.filePath("refuse.ini");
    const QByteArray before = "[Settings]\r\nPort=1\r\n";
    writeAll(file, before);
    const Result<void> saved = saveComPortDevice(2, path, file);
    QVERIFY(!saved);
    QCOMPARE(saved.kind(), FailureKind::DiskWrite);
    QVERIFY(saved.text().contains("cannot be saved"));
    // The file must be unchanged byte for byte, so a refusal has to come before anything is
    // written.
    QCOMPARE(readFile(file), before);
}

void TestPortDevices::newlyMappedPortIsProbedAndEnabled()
{
    const QString path = dir_.filePath("probe.ini");
    writeAll(path, "[Settings]\r\nPort=1\r\n");
    PortsBench bench(path);
    bench.selection.SetComPort();
    // Ports are probed in the background, so the menu's state may be checked only after the
    // selection has settled.
    QVERIFY(portsSettled(bench.selection));
    QVERIFY(bench.selection.entryChecked(1));
    // COM3 still stands for /dev/ttyS2, which the bench makes fail.
    QVERIFY(!bench.selection.entryEnabled(3));

    QVERIFY(bench.selection.assignComPort(3, FtdiById));

    QVERIFY(portsSettled(bench.selection));
    QCOMPARE(ReadIniValue("Ports", "COM3", path), FtdiById);
    QVERIFY(bench.selection.entryEnabled(3));
    // COM1 and the newly mapped COM3.
    QCOMPARE(bench.selection.ComPortCount(), 2);
    const QList<PortSettings>& opens = bench.port.opens();
    // The last open is COM1's, so the probe of the new device is the one before it.
    QCOMPARE(opens.at(opens.size() - 2).device, FtdiById); // probed, then COM1 reopened
    // COM1 is still the chosen port, open again with the standing settings.
    QVERIFY(bench.selection.entryChecked(1));
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyS0"));
    QVERIFY(bench.prompts.messages.isEmpty());
    // Mapping another port must not change which port is saved as the chosen one.
    QCOMPARE(ReadIniValue("Settings", "Port", path), QStringLiteral("1"));
}

void TestPortDevices::newlyMappedPortThatFailsSaysWhy()
{
    const QString path = dir_.filePath("fails.ini");
    writeAll(path, "[Settings]\r\nPort=1\r\n");
    PortsBench bench(path);
    // The group and user are filled in so that the full advice, with its command, can be followed
    // into the message shown.
    OpenFailure denied;
    denied.kind = OpenFailure::PermissionDenied;
    denied.group = QStringLiteral("dialout");
    denied.user = QStringLiteral("alice");
    bench.port.setOpenFailure("/dev/ttyACM0", denied);
    bench.selection.SetComPort();
    QVERIFY(portsSettled(bench.selection));

    // This succeeds although the device cannot be opened: the result tells that the mapping was
    // saved, and the failed probe is reported later by a message.
    QVERIFY(bench.selection.assignComPort(4, "/dev/ttyACM0"));

    QVERIFY(portsSettled(bench.selection));
    QVERIFY(!bench.selection.entryEnabled(4));
    // Exactly one message is expected. The ports that were missing at the start are merely
    // disabled and say nothing.
    QCOMPARE(bench.prompts.messages,
             QStringList{"Com 4 could not be opened: cannot open /dev/ttyACM0: permission denied. "
                         "Only members of the group \"dialout\" may open it: add yourself with "
                         "\"sudo adduser alice dialout\", then log out and in again."});
    // The failed probe must not cost the user the working port: COM1 is open again on its old
    // device.
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, QStringLiteral("/dev/ttyS0"));
}

void TestPortDevices::chosenPortMovesToItsNewDevice()
{
    const QString path = dir_.filePath("moves.ini");
    writeAll(path, "[Settings]\r\nPort=1\r\n");
    PortsBench bench(path);
    bench.selection.SetComPort();
    QVERIFY(portsSettled(bench.selection));

    // The chosen port itself gets a new device, so the open line has to move from /dev/ttyS0 to
    // the adapter while COM1 stays checked.
    QVERIFY(bench.selection.assignComPort(1, FtdiById));

    QVERIFY(portsSettled(bench.selection));
    QVERIFY(bench.selection.entryChecked(1));
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, FtdiById);
    QCOMPARE(bench.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));
}

void TestPortDevices::withoutAnyPortTheMappedOneIsChosen()
{
    const QString path = dir_.filePath("none.ini");
    writeAll(path, "[Settings]\r\nPort=1\r\n");
    PortsBench bench(path);
    // /dev/ttyS0 was the one default device the bench left working, so now no port opens at all.
    bench.port.setOpenFailure("/dev/ttyS0", "No such file or directory");
    bench.selection.SetComPort();
    QVERIFY(portsSettled(bench.selection));
    QCOMPARE(bench.prompts.messages, QStringList{"No com ports - please check comms"});

    // With no port in use, the first one that works is chosen at once. The saved Port therefore
    // goes from 1 to 2, unlike in the test where COM1 was working.
    QVERIFY(bench.selection.assignComPort(2, FtdiById));

    QVERIFY(portsSettled(bench.selection));
    QVERIFY(bench.selection.entryEnabled(2));
    QVERIFY(bench.selection.entryChecked(2));
    QCOMPARE(ReadIniValue("Settings", "Port", path), QStringLiteral("2"));
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, FtdiById);
}

void TestPortDevices::systemListingFindsTheByIdLink()
{
    // A by-id folder of the test's own, with a link to the first device the system lists.
    const QList<SerialDevice> listed = QtSerialDevices().devices();
    // This test uses the machine's real listing, so it has nothing to link to where no serial
    // device is present.
    if (listed.isEmpty()) {
        QSKIP("The system lists no serial device to link to.");
    }
    QTemporaryDir byId;
    const QString link = byId.filePath("usb-Test_Adapter_0001-if00-port0");
    QVERIFY(QFile::link(listed.first().device, link));
    // A link whose target is gone, as a trap: it must neither add a device to the listing nor
    // count as existing.
    QVERIFY(QFile::link("/nonexistent/ttyUSB9", byId.filePath("usb-Gone-if00-port0")));

    const QtSerialDevices devices(byId.path());
    const QList<SerialDevice> found = devices.devices();
    // The by-id folder only adds link paths to the devices the system lists, so their number and
    // order stay the same.
    QCOMPARE(found.size(), listed.size());
    QCOMPARE(found.first().device, listed.first().device);
    QCOMPARE(found.first().byIdPath, link);
    QCOMPARE(pathToSave(found.first()), link);
    QVERIFY(devices.exists(link));
    // The link itself is in the folder, so this holds only if the check follows it to its missing
    // target.
    QVERIFY(!devices.exists(byId.filePath("usb-Gone-if00-port0")));
}

QTEST_GUILESS_MAIN(TestPortDevices)
#include "tst_portdevices.moc"
