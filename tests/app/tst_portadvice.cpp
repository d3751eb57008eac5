// What a port that does not open is answered with: the reason and what to do, over the kinds of
// open failure.

#include "FakeSerialDevices.h"

#include "app/PortAdvice.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

// Lets OpenFailure be stored in a QVariant, which addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(zcv::OpenFailure)

namespace {

// Sets only the kind and the system's text. Group, user and holder keep their defaults, and the
// rows that need them fill them in afterwards.
OpenFailure failure(OpenFailure::Kind kind, const QString& systemText = {})
{
    OpenFailure f;
    f.kind = kind;
    f.systemText = systemText;
    return f;
}

// A busy port whose holder was found. The text for a busy port names the holder and leaves out the
// system's words set here.
OpenFailure heldBy(const QString& program, qint64 pid)
{
    OpenFailure f = failure(OpenFailure::Busy, QStringLiteral("Permission error while locking "
                                                              "the device"));
    f.holder = program;
    f.holderPid = pid;
    return f;
}

} // namespace

class TestPortAdvice : public QObject
{
    Q_OBJECT
private slots:
    void reasonTexts_data();
    void reasonTexts();
};

// Each row pairs a failure with the complete text expected for /dev/ttyUSB0, so any change of
// wording in the advice needs its row changed too.
void TestPortAdvice::reasonTexts_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<bool>("adapters"); // the listing holds two adapters, else none
    QTest::addColumn<QString>("text");

    // With a group and a user known, the advice can spell out the whole command, here "sudo
    // adduser alice dialout".
    OpenFailure dialout = failure(OpenFailure::PermissionDenied, "Permission denied");
    dialout.group = "dialout";
    dialout.user = "alice";
    QTest::newRow("permission denied, group may")
        << dialout << true
        << "cannot open /dev/ttyUSB0: permission denied. Only members of the group \"dialout\" "
           "may open it: add yourself with \"sudo adduser alice dialout\", then log out and in "
           "again.";
    // The group stays empty while the user is set: without a group to join, the adduser command
    // must not be offered.
    OpenFailure ownerOnly = failure(OpenFailure::PermissionDenied, "Permission denied");
    ownerOnly.user = "alice";
    QTest::newRow("permission denied, owner only")
        << ownerOnly << true
        << "cannot open /dev/ttyUSB0: permission denied. Its access rights let no group open it: "
           "ask the administrator for access to it.";
    QTest::newRow("locked by a second zcv")
        << heldBy("zcv", 4242) << true
        << "cannot open /dev/ttyUSB0: in use by another zcv (process 4242). Let it finish, or "
           "stop it with Ctrl+C in its terminal or \"kill 4242\".";
    // The holder's name picks the advice. The window, the modem manager and another zcv each have
    // their own, and other names get the general one with "kill" and the process number.
    QTest::newRow("held by the window")
        << heldBy("ZeltoControlVUtility", 77) << true
        << "cannot open /dev/ttyUSB0: in use by the ZeltoControlVUtility window (process 77). "
           "Close that window, or choose another port in its \"Com Port\" menu.";
    QTest::newRow("held by the modem manager")
        << heldBy("ModemManager", 812) << true
        << "cannot open /dev/ttyUSB0: in use by the modem manager ModemManager (process 812). "
           "Stop it with \"sudo systemctl stop ModemManager\", then try again.";
    QTest::newRow("held by a terminal program")
        << heldBy("minicom", 1500) << true
        << "cannot open /dev/ttyUSB0: in use by minicom (process 1500). Close that program, or "
           "stop it with \"kill 1500\", then try again.";
    // With an empty name the process number alone identifies the holder, and the kill command
    // still works.
    QTest::newRow("held by a process without name")
        << heldBy("", 99) << true
        << "cannot open /dev/ttyUSB0: in use by process 99. Close that program, or stop it with "
           "\"kill 99\", then try again.";
    // No holder was found, so there is neither a name nor a number to show, and no kill command is
    // given.
    QTest::newRow("busy, holder unknown")
        << failure(OpenFailure::Busy, "Device or resource busy") << true
        << "cannot open /dev/ttyUSB0: in use by another program. Close the program that uses it "
           "(a terminal program or a modem manager, say), then try again.";
    // The description follows in parentheses where there is one. /dev/ttyS0 has none in the
    // listing, so it appears without them.
    QTest::newRow("no such device, others there")
        << failure(OpenFailure::NoSuchDevice, "No such file or directory") << true
        << "cannot open /dev/ttyUSB0: no such device. Serial devices present: /dev/ttyUSB1 "
           "(FT232R USB UART), /dev/ttyS0.";
    QTest::newRow("no such device, none there")
        << failure(OpenFailure::NoSuchDevice, "No such file or directory") << false
        << "cannot open /dev/ttyUSB0: no such device. No serial device is present: check that the "
           "adapter is plugged in.";
    // Nothing is known about such an error, so the system's words are passed on without any
    // advice.
    QTest::newRow("any other error: the system's words")
        << failure(OpenFailure::Other, "Inappropriate ioctl for device") << true
        << "cannot open /dev/ttyUSB0: Inappropriate ioctl for device";
}

void TestPortAdvice::reasonTexts()
{
    QFETCH(OpenFailure, failure);
    QFETCH(bool, adapters);
    QFETCH(QString, text);

    FakeSerialDevices devices;
    // Most rows have the adapters present although their text does not mention them, which shows
    // that the listing is used only for a missing device.
    if (adapters) {
        devices.add({"/dev/ttyUSB1", "ttyUSB1", "FT232R USB UART", "FTDI", "", 0x0403, 0x6001});
        devices.add({"/dev/ttyS0", "ttyS0", "", "", "", 0, 0});
    }
    // The advice is made from the failure and the listing; the device's name is put in only when
    // the text is asked for.
    QCOMPARE(adviseOnOpenFailure(failure, &devices).text("/dev/ttyUSB0"), text);
}

QTEST_GUILESS_MAIN(TestPortAdvice)
#include "tst_portadvice.moc"
