// The "Com Port" menu on a fed listing of serial devices: entries that say what each port maps
// to, "Assign Ports..." with its dialog, and "Trace line to file...".

#include "FakeSerialDevices.h"
#include "FakeSerialPort.h"
#include "PortAnswers.h"
#include "PortOnLine.h"
#include "ScriptedPrompts.h"

#include "app/ComPortSelection.h"
#include "app/IniFile.h"
#include "gui/AssignPortsDialog.h"
#include "gui/ComMenuCaptions.h"
#include "gui/FrmMain.h"
#include "gui/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

const QString Unplugged = QStringLiteral(
    "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");

// The main window on the fed adapters of twoAdapters() and a fake port behind a traced one.
// COM1 maps to the FTDI adapter's link, COM2 to a pseudo-terminal, COM3 to an adapter that is
// no longer plugged in; of the others' default devices only /dev/ttyS4 (COM5) is there.
struct PortMenuBench
{
    PortMenuBench()
        : devices(twoAdapters()), session(portOnLine(port), clock, prompts, run),
          ports(session, prompts, configPathIn(folder.path()), &devices),
          window({session, ports, prompts, folder.path()})
    {
        QFile config(configPathIn(folder.path()));
        if (config.open(QIODevice::WriteOnly)) {
            config.write("[Ports]\r\nCOM1=" + FtdiById.toLatin1() + "\r\nCOM2=/dev/pts/3\r\nCOM3=" +
                         Unplugged.toLatin1() + "\r\n[Settings]\r\nPort=1\r\n");
        }
        port.setOpenFailure(Unplugged, "No such file or directory");
        for (int n = 4; n <= ComPortSelection::PortCount; ++n) {
            const QString device = QStringLiteral("/dev/ttyS%1").arg(n - 1);
            if (n == 5) {
                devices.addPath(device);
            } else {
                port.setOpenFailure(device, "No such file or directory");
            }
        }
    }

    [[nodiscard]] bool startUp()
    {
        window.Form_Load();
        return portsSettled(ports);
    }
    QString caption(int n) const { return window.MnuCom[n - 1]->text(); }
    QMenu* comPortMenu() const { return qobject_cast<QMenu*>(window.MnuAssignPorts->parent()); }

    QTemporaryDir folder;
    FakeSerialDevices devices;
    RunState run;
    VirtualClock clock;
    FakeSerialPort port{clock};
    ScriptedPrompts prompts;
    LineSession session;
    ComPortSelection ports;
    FrmMain window;
};

// Runs act on the modal dialog once it is up; rejects it after a while if act did not close it,
// so that a test fails instead of hanging.
void whenModal(std::function<void(QDialog*)> act)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
            QTimer::singleShot(3000, dialog, &QDialog::reject);
        }
    });
    poll->start(10);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPortMenu : public QObject
{
    Q_OBJECT
private slots:
    void captions_data();
    void captions();
    void entriesSayWhatEachPortMapsTo();
    void devicesListedOncePerStartUp();
    void assignPortsFromTheMenu();
    void assignDialogOffersThePresentDevices();
    void assignDialogTakesANetworkAddress();
    void traceLineToFile();
    void traceNotStartedStaysUnchecked();
};

void TestPortMenu::captions_data()
{
    QTest::addColumn<QString>("mapped");
    QTest::addColumn<QString>("caption");

    QTest::newRow("adapter by its by-id link")
        << FtdiById << "Com 3  (FT232R USB UART, /dev/ttyUSB0)";
    QTest::newRow("adapter by its device") << "/dev/ttyUSB0"
                                           << "Com 3  (FT232R USB UART, /dev/ttyUSB0)";
    QTest::newRow("adapter through a link") << "/tmp/ttyZCV"
                                            << "Com 3  (USB Serial, /dev/ttyACM0)";
    QTest::newRow("there, but no adapter") << "/dev/pts/3"
                                           << "Com 3  (/dev/pts/3)";
    QTest::newRow("unplugged since mapped")
        << Unplugged << "Com 3  (" + Unplugged + ", not present)";
    QTest::newRow("device server") << "rfc2217://10.0.0.7:4001"
                                   << "Com 3  (rfc2217://10.0.0.7:4001)";
}

void TestPortMenu::captions()
{
    QFETCH(QString, mapped);
    QFETCH(QString, caption);
    const FakeSerialDevices devices = twoAdapters();
    QCOMPARE(comMenuCaption(3, mapped, devices, devices.devices()), caption);
}

void TestPortMenu::entriesSayWhatEachPortMapsTo()
{
    PortMenuBench bench;
    QVERIFY(bench.startUp());
    QCOMPARE(bench.caption(1), QStringLiteral("Com 1  (FT232R USB UART, /dev/ttyUSB0)"));
    QCOMPARE(bench.caption(2), QStringLiteral("Com 2  (/dev/pts/3)"));
    QCOMPARE(bench.caption(3), "Com 3  (" + Unplugged + ", not present)");
    QCOMPARE(bench.caption(5), QStringLiteral("Com 5  (/dev/ttyS4)"));
    QCOMPARE(bench.caption(10), QStringLiteral("Com 10  (/dev/ttyS9, not present)"));
    // Checkable and enabled as before.
    QVERIFY(bench.window.MnuCom[0]->isCheckable() && bench.window.MnuCom[0]->isChecked());
    QVERIFY(bench.window.MnuCom[1]->isEnabled());
    QVERIFY(!bench.window.MnuCom[2]->isEnabled());

    // The adapter is pulled out: the menu says so when it is opened next, once the listing
    // it showed has aged.
    bench.devices.unplug("/dev/ttyUSB0");
    bench.clock.advance(RecentSerialDevices::MaxAge.count() + 1);
    emit bench.comPortMenu()->aboutToShow();
    QCOMPARE(bench.caption(1), "Com 1  (" + FtdiById + ", not present)");
}

void TestPortMenu::devicesListedOncePerStartUp()
{
    PortMenuBench bench;
    QCOMPARE(bench.devices.listings, 0); // not before the window is shown
    QVERIFY(bench.startUp());
    QCOMPARE(bench.devices.listings, 1);

    // Opened at once, the menu and the dialog show the devices as listed.
    emit bench.comPortMenu()->aboutToShow();
    whenModal([](QDialog* dialog) { dialog->reject(); });
    bench.window.MnuAssignPorts->trigger();
    QCOMPARE(bench.devices.listings, 1);

    // Opened once the listing is older than its age, each lists them anew.
    bench.clock.advance(RecentSerialDevices::MaxAge.count() + 1);
    emit bench.comPortMenu()->aboutToShow();
    QCOMPARE(bench.devices.listings, 2);
    bench.clock.advance(RecentSerialDevices::MaxAge.count() + 1);
    whenModal([](QDialog* dialog) { dialog->reject(); });
    bench.window.MnuAssignPorts->trigger();
    QCOMPARE(bench.devices.listings, 3);
}

void TestPortMenu::assignPortsFromTheMenu()
{
    PortMenuBench bench;
    QVERIFY(bench.startUp());
    QVERIFY(!bench.window.MnuCom[3]->isEnabled());

    whenModal([](QDialog* dialog) {
        auto* assign = qobject_cast<AssignPortsDialog*>(dialog);
        QVERIFY(assign);
        assign->portBox->setCurrentIndex(3);  // COM4
        assign->deviceList->setCurrentRow(0); // the FTDI adapter
        assign->okButton->click();
    });
    bench.window.MnuAssignPorts->trigger();
    QVERIFY(portsSettled(bench.ports));

    QCOMPARE(ReadIniValue("Ports", "COM4", bench.run.ConfigPath), FtdiById);
    QCOMPARE(ReadIniValue("Ports", "COM2", bench.run.ConfigPath), QStringLiteral("/dev/pts/3"));
    QVERIFY(bench.window.MnuCom[3]->isEnabled()); // probed again, and it opens
    QCOMPARE(bench.caption(4), QStringLiteral("Com 4  (FT232R USB UART, /dev/ttyUSB0)"));
    QVERIFY(bench.window.MnuCom[0]->isChecked());
    QCOMPARE(bench.port.settings().device, FtdiById); // COM1 open again
    QVERIFY(bench.prompts.messages.isEmpty());
}

void TestPortMenu::assignDialogOffersThePresentDevices()
{
    const FakeSerialDevices devices = twoAdapters();
    const auto mapped = [](int n) {
        return n == 1   ? FtdiById
               : n == 2 ? QStringLiteral("/tmp/ttyZCV")
                        : QStringLiteral("/dev/ttyS%1").arg(n - 1);
    };
    AssignPortsDialog dialog(devices, mapped, 2);
    QCOMPARE(dialog.portBox->currentText(), QStringLiteral("COM2"));
    QCOMPARE(dialog.currentLabel->text(), QStringLiteral("/tmp/ttyZCV (/dev/ttyACM0)"));
    QCOMPARE(dialog.deviceList->count(), 2);
    QCOMPARE(dialog.deviceList->item(0)->text(),
             QStringLiteral("FT232R USB UART, /dev/ttyUSB0  (COM1)"));
    QCOMPARE(dialog.deviceList->item(1)->text(),
             QStringLiteral("USB Serial, /dev/ttyACM0  (COM2)"));
    QVERIFY(!dialog.okButton->isEnabled()); // nothing picked yet
    QVERIFY(!dialog.assignment());

    dialog.portBox->setCurrentIndex(2);
    QCOMPARE(dialog.currentLabel->text(), QStringLiteral("/dev/ttyS2, not present"));
    dialog.deviceList->setCurrentRow(1);
    QVERIFY(dialog.okButton->isEnabled());
    QCOMPARE(dialog.assignment()->port, 3);
    QCOMPARE(dialog.assignment()->path, QStringLiteral("/dev/ttyACM0")); // it has no by-id link
}

void TestPortMenu::assignDialogTakesANetworkAddress()
{
    const FakeSerialDevices devices = twoAdapters();
    const auto mapped = [](int n) {
        return n == 4 ? QStringLiteral("tcp://plant:4002")
                      : QStringLiteral("/dev/ttyS%1").arg(n - 1);
    };
    AssignPortsDialog dialog(devices, mapped, 4);
    QCOMPARE(dialog.currentLabel->text(), QStringLiteral("tcp://plant:4002"));
    dialog.deviceList->setCurrentRow(0);

    // Refused as it is typed, with the part that is wrong; the device picked before is let go.
    QTest::keyClicks(dialog.addressEdit, "rfc2217://plant:70000");
    QCOMPARE(dialog.addressError->text(),
             QStringLiteral("the port \"70000\" is no number from 1 to 65535"));
    QCOMPARE(dialog.deviceList->currentRow(), -1);
    QVERIFY(!dialog.okButton->isEnabled());

    dialog.addressEdit->setText(QStringLiteral("rfc2217://plant:4001"));
    QCOMPARE(dialog.addressError->text(), QString());
    QVERIFY(dialog.okButton->isEnabled());
    QCOMPARE(dialog.assignment()->port, 4);
    QCOMPARE(dialog.assignment()->path, QStringLiteral("rfc2217://plant:4001"));
}

void TestPortMenu::traceLineToFile()
{
    PortMenuBench bench;
    QVERIFY(bench.startUp());
    QAction* entry = bench.window.MnuTraceLine;
    QVERIFY(entry->isCheckable() && entry->isEnabled() && !entry->isChecked());
    QCOMPARE(entry->text(), QStringLiteral("Trace line to file..."));

    const QString path = bench.folder.filePath("line.trace");
    bench.prompts.saveAnswers.append(path);
    entry->trigger();
    QVERIFY(entry->isChecked());
    QCOMPARE(bench.prompts.fileChoices.last().initialName,
             QStringLiteral("ZeltoControlV-trace.txt"));
    bench.window.MnuCom[1]->trigger(); // Com 2: the port is reopened on its device
    entry->trigger();
    QVERIFY(!entry->isChecked());
    // Nothing is traced once it is off: the port's next open is not in the trace.
    bench.window.MnuCom[0]->trigger();
    QVERIFY(portsSettled(bench.ports));

    const QByteArray trace = readAll(path);
    QVERIFY2(trace.startsWith("# wire trace of ZeltoControlVUtility KQ0917 V7.6, begun "), trace);
    QVERIFY2(trace.contains(" - port open: " + FtdiById.toLatin1() + " 9600,N,8,1"), trace);
    QVERIFY2(trace.contains(" - close\n"), trace);
    QVERIFY2(trace.contains(" - open /dev/pts/3 9600,N,8,1"), trace);
    QVERIFY2(trace.endsWith(" - trace ends\n"), trace);
}

void TestPortMenu::traceNotStartedStaysUnchecked()
{
    PortMenuBench bench;
    QVERIFY(bench.startUp());
    QAction* entry = bench.window.MnuTraceLine;

    entry->trigger(); // the file choice is cancelled
    QVERIFY(!entry->isChecked());

    const QString existing = bench.folder.filePath("kept.txt");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    bench.prompts.saveAnswers.append(existing);
    bench.prompts.confirmAnswers.append(false); // do not replace it
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QCOMPARE(readAll(existing), QByteArray("keep me"));

    bench.prompts.saveAnswers.append(bench.folder.filePath("no/such/folder/line.trace"));
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QCOMPARE(bench.prompts.messages.size(), 1);
    QVERIFY(bench.prompts.messages.first().startsWith("The trace file could not be written: "));
}

QTEST_MAIN(TestPortMenu)
#include "tst_portmenu.moc"
