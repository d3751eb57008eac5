// The settings file and the "Com Port" menu.

#include "FileSizeLimit.h"
#include "PortAnswers.h"
#include "PortSessionBench.h"
#include "TestBench.h"
#include "TestFiles.h"

#include "app/ComPortSelection.h"
#include "app/IniFile.h"
#include "app/LastMixLogSetting.h"
#include "app/PortNaming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readsProfileValues_data();
    void readsProfileValues();
    void writeKeepsTheRestOfTheFile();
    void writeCreatesFileAndSection();
    void lastMixLogOnlyAsAPathThatComesBack_data();
    void lastMixLogOnlyAsAPathThatComesBack();
    void portNaming();
    void startUp_data();
    void startUp();
    void choosingFromTheMenu();
    void choosingAPortThatFailsSaysWhy();
    void laterChoiceOvertakesAPendingOpen();

private:
    // Shared by all the tests of this class. Each test uses file names of its own, and rows that
    // share a name write the file afresh, so no test depends on what another left.
    QTemporaryDir dir_;
};

void TestSettings::readsProfileValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << QByteArray("[Settings]\r\nPort=3\r\n") << "3";
    // Section and key are found whatever their case, blanks around names and value are dropped,
    // and a bare LF ends a line as well as CR LF does.
    QTest::newRow("case and blanks") << QByteArray("[ settings ]\nPORT =  7 \n") << "7";
    // A pair of quotes around the value is not part of it.
    QTest::newRow("quoted") << QByteArray("[Settings]\r\nPort=\"4\"\r\n") << "4";
    // The same key in another section does not count. A missing section, a missing key and an
    // empty value all read as an empty string, so a caller cannot tell them apart.
    QTest::newRow("other section") << QByteArray("[Other]\r\nPort=3\r\n") << "";
    QTest::newRow("no key") << QByteArray("[Settings]\r\nSpeed=3\r\n") << "";
    QTest::newRow("empty value") << QByteArray("[Settings]\r\nPort=\r\n") << "";
    QTest::newRow("second section")
        << QByteArray("[A]\r\nPort=1\r\n[Settings]\r\nPort=9\r\n") << "9";
    // The value is cut without any error: of 200 characters the first 149 come back.
    QTest::newRow("149 characters at most")
        << "[Settings]\r\nPort=" + QByteArray(200, 'x') << QString(149, QLatin1Char('x'));
}

void TestSettings::readsProfileValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, value);
    const QString path = dir_.filePath("read.ini");
    writeFile(path, file);
    QCOMPARE(ReadIniValue("Settings", "Port", path), value);
    // A file that does not exist reads like one without the key.
    QCOMPARE(ReadIniValue("Settings", "Port", dir_.filePath("missing.ini")), QString());
}

void TestSettings::writeKeepsTheRestOfTheFile()
{
    const QString path = dir_.filePath("keep.ini");
    writeFile(path, "; a comment\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\n\r\n[Settings]\r\n"
                    "Port=2\r\nTheme=dark\r\n");
    // Only the value changes. The comment, the blank line, the other section, the key after it and
    // the CR LF line ends must come back byte for byte.
    QVERIFY(WriteIniValue("Settings", "Port", "5", path));
    QCOMPARE(readFile(path), QByteArray("; a comment\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\n\r\n"
                                        "[Settings]\r\nPort=5\r\nTheme=dark\r\n"));
    // The lower-case name has to find the existing [Ports] and not start a second section.
    QVERIFY(WriteIniValue("ports", "COM2", "/dev/ttyUSB1", path));
    QCOMPARE(ReadIniValue("Ports", "COM2", path), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(ReadIniValue("Ports", "COM1", path), QStringLiteral("/dev/ttyUSB0"));
    // The new key goes right after the section's last entry, ahead of the blank line that
    // separates it from [Settings].
    QVERIFY(readFile(path).startsWith("; a comment\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM2="));
#ifdef Q_OS_LINUX
    // A disk that fills up while the new copy is written: the file stays as it was.
    const QByteArray before = readFile(path);
    {
        // Half the file's size is too little for the new copy, so the write has to fail. The block
        // ends the limit's life before the file is read back and before later tests write theirs.
        const FileSizeLimit limit(rlim_t(before.size() / 2));
        QVERIFY(!WriteIniValue("Settings", "Port", "7", path));
    }
    QCOMPARE(readFile(path), before);
    // The pattern would also match a temporary copy named after the file, so this shows that the
    // failed write left none behind.
    QCOMPARE(QDir(dir_.path()).entryList({"keep.ini*"}, QDir::Files), QStringList{"keep.ini"});
#endif
}

void TestSettings::writeCreatesFileAndSection()
{
    const QString path = dir_.filePath("new.ini");
    QVERIFY(WriteIniValue("Settings", "Port", "1", path));
    QCOMPARE(readFile(path), QByteArray("[Settings]\r\nPort=1\r\n"));
    // A user's settings folder is made at the first write.
    const QString inNewFolder = dir_.filePath("new/folder/config.ini");
    QVERIFY(WriteIniValue("Settings", "Port", "2", inNewFolder));
    QCOMPARE(readFile(inNewFolder), QByteArray("[Settings]\r\nPort=2\r\n"));
    // A folder that cannot be made: a file is in its place.
    QVERIFY(!WriteIniValue("Settings", "Port", "1", path + "/x.ini"));
}

void TestSettings::lastMixLogOnlyAsAPathThatComesBack_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("remembered");

    const QString plain = QStringLiteral("/home/op/Mix Logs/log.txt");
    const QString latin1 = QStringLiteral("/home/op/Mischungen/\u00e4.txt");
    // 1 + 144 + 4 = 149 characters, just what a value may hold.
    const QString longest = '/' + QString(144, 'a') + ".txt";
    QTest::newRow("plain") << plain << plain;
    QTest::newRow("Latin-1") << latin1 << latin1;
    QTest::newRow("149 characters") << longest << longest;
    // The file holds Latin-1 values of at most 149 characters: a path it would change is not
    // kept, rather than naming some other file.
    QTest::newRow("beyond Latin-1")
        << QStringLiteral("/home/op/\u0436\u0443\u0440.txt") << QString();
    // 1 + 145 + 4 = 150, one too many. Cut to 149 it would end in ".tx" and name another file.
    QTest::newRow("150 characters") << '/' + QString(145, 'a') + ".txt" << QString();
}

void TestSettings::lastMixLogOnlyAsAPathThatComesBack()
{
    QFETCH(QString, log);
    QFETCH(QString, remembered);
    const QString path = dir_.filePath("last.ini");
    // An earlier path is already in the file. When the new one cannot be kept, the earlier one
    // must go as well, or the next start would offer a log that was not the last.
    writeFile(path, "[Settings]\r\nPort=2\r\nLastMixLog=/earlier/log.txt\r\n");
    // Saving reports success even for a path that is not kept, as the file itself was written;
    // only reading it back shows the difference.
    QVERIFY(saveLastMixLog(path, log));
    QCOMPARE(readLastMixLog(path), remembered);
    QCOMPARE(ReadIniValue("Settings", "Port", path), QStringLiteral("2"));
}

void TestSettings::portNaming()
{
    const QString path = dir_.filePath("ports.ini");
    writeFile(path, "[Ports]\r\nCOM2=/dev/ttyUSB0\r\n");
    // An entry in [Ports] wins. Without one the number maps to the serial device one lower, since
    // COM ports count from 1 and ttyS from 0: COM10 is /dev/ttyS9.
    QCOMPARE(deviceForComPort(2, path), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(deviceForComPort(1, path), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(deviceForComPort(10, path), QStringLiteral("/dev/ttyS9"));
}

void TestSettings::startUp_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("opened"); // 0: none
    QTest::addColumn<QString>("savedAfter");
    QTest::addColumn<bool>("noPortsMessage");

    const QByteArray none;
    // The saved port is present, so it is opened although COM1 and COM2 come before it.
    QTest::newRow("saved 3, COM1-4")
        << QByteArray("[Settings]\r\nPort=3\r\n") << QList<int>{1, 2, 3, 4} << 3 << "3" << false;
    QTest::newRow("saved 10 present")
        << QByteArray("[Settings]\r\nPort=10\r\n") << QList<int>{1, 10} << 10 << "10" << false;
    // The saved port is absent, so the lowest one present is opened, and its number replaces the
    // saved 7.
    QTest::newRow("saved 7, COM2 and COM5")
        << QByteArray("[Settings]\r\nPort=7\r\n") << QList<int>{2, 5} << 2 << "2" << false;
    QTest::newRow("no file, COM4") << none << QList<int>{4} << 4 << "4" << false;
    // Text that is no number, 0 and 11 are treated like a port that is absent: the lowest one
    // present is taken and saved.
    QTest::newRow("letters") << QByteArray("[Settings]\r\nPort=abc\r\n") << QList<int>{3, 6} << 3
                             << "3" << false;
    QTest::newRow("zero") << QByteArray("[Settings]\r\nPort=0\r\n") << QList<int>{5} << 5 << "5"
                          << false;
    QTest::newRow("eleven") << QByteArray("[Settings]\r\nPort=11\r\n") << QList<int>{1} << 1 << "1"
                            << false;
    // With no port at all nothing is opened. A file is still written, with port 1; a number saved
    // earlier, as in the next row, stays for the day the port is back.
    QTest::newRow("no port, no file") << none << QList<int>{} << 0 << "1" << true;
    QTest::newRow("no port, saved 6")
        << QByteArray("[Settings]\r\nPort=6\r\n") << QList<int>{} << 0 << "6" << true;
}

void TestSettings::startUp()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, present);
    QFETCH(int, opened);
    QFETCH(QString, savedAfter);
    QFETCH(bool, noPortsMessage);

    const QString path =
        dir_.filePath(QStringLiteral("startup-%1.ini").arg(QTest::currentDataTag()));
    // The rows with an empty file need the path to be free, because a missing file and an empty
    // one are different starts.
    QFile::remove(path);
    if (!file.isEmpty()) {
        writeFile(path, file);
    }
    PortSessionBench bench(path);
    // A port counts as present unless opening it fails. The failures must be in place before
    // SetComPort(), which finds the ports by trying them.
    for (int n = 1; n <= 10; ++n) {
        if (!present.contains(n)) {
            bench.port.setOpenFailure(bench.device(n), "no such device");
        }
    }
    ComPortSelection selection(bench.session, bench.prompts, path);
    selection.SetComPort();
    // The ports are tried asynchronously, so counts, ticks and messages mean something only once
    // the selection has settled.
    QVERIFY(portsSettled(selection));

    QCOMPARE(ReadIniValue("Settings", "Port", path), savedAfter);
    QCOMPARE(selection.ComPortCount(), int(present.size()));
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(selection.entryEnabled(n), present.contains(n));
        // With opened at 0 this demands that no entry is ticked, as n starts at 1.
        QCOMPARE(selection.entryChecked(n), n == opened);
    }
    if (noPortsMessage) {
        QCOMPARE(bench.prompts.messages, QStringList{"No com ports - please check comms"});
        QVERIFY(!bench.port.isOpen());
    } else {
        QVERIFY(bench.prompts.messages.isEmpty());
        QVERIFY(bench.port.isOpen());
        // Several ports may have been opened while looking for those present; the one left open at
        // the end must be the chosen one.
        QCOMPARE(bench.port.settings().device, bench.device(opened));
        QCOMPARE(bench.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));
        QCOMPARE(bench.port.settings().inputBufferSize, qint16(1024));
    }
}

void TestSettings::choosingFromTheMenu()
{
    const QString path = dir_.filePath("menu.ini");
    writeFile(path, "[Settings]\r\nPort=2\r\n");
    PortSessionBench bench(path);
    ComPortSelection selection(bench.session, bench.prompts, path);
    selection.SetComPort();
    QVERIFY(portsSettled(selection));
    QVERIFY(selection.entryChecked(2));

    selection.chooseComPort(5);

    QVERIFY(portsSettled(selection));
    QVERIFY(!selection.entryChecked(2));
    QVERIFY(selection.entryChecked(5));
    QCOMPARE(ReadIniValue("Settings", "Port", path), QStringLiteral("5"));
    QCOMPARE(bench.port.settings().device, bench.device(5));
    QCOMPARE(bench.port.settings().lineSettings, QStringLiteral("9600,N,8,1"));

    // The checked entry again: saved and reopened once more.
    const int opensBefore = int(bench.port.opens().size());
    selection.chooseComPort(5);
    QVERIFY(portsSettled(selection));
    QCOMPARE(int(bench.port.opens().size()), opensBefore + 1);
    QVERIFY(bench.prompts.messages.isEmpty());
}

void TestSettings::choosingAPortThatFailsSaysWhy()
{
    const QString path = dir_.filePath("fails.ini");
    writeFile(path, "[Settings]\r\nPort=1\r\n");
    PortSessionBench bench(path);
    ComPortSelection selection(bench.session, bench.prompts, path);
    selection.SetComPort();
    QVERIFY(portsSettled(selection));
    // Set only after the start-up, so COM3 was found present and can be chosen; it fails from here
    // on, as if another program had taken it in between.
    bench.port.setOpenFailure(bench.device(3), "taken by another program");
    selection.chooseComPort(3);
    QVERIFY(portsSettled(selection));
    // The port that was open before is not taken up again: after the failure none is open, while
    // the tick stays on the entry the user chose.
    QVERIFY(!bench.port.isOpen());
    QVERIFY(selection.entryChecked(3));
    QCOMPARE(bench.prompts.messages.size(), 1);
    // The message must name both the port and the reason the system gave, and it must come only
    // once.
    QVERIFY(bench.prompts.messages.first().startsWith("Com 3 could not be opened"));
    QVERIFY(bench.prompts.messages.first().contains("taken by another program"));
}

void TestSettings::laterChoiceOvertakesAPendingOpen()
{
    const QString path = dir_.filePath("overtaken.ini");
    writeFile(path, "[Settings]\r\nPort=2\r\n");
    PortSessionBench bench(path);
    ComPortSelection selection(bench.session, bench.prompts, path);
    selection.SetComPort();
    QVERIFY(portsSettled(selection));

    // COM3 is a device server that takes the connection, then fails after a while.
    bench.port.holdOpens({bench.device(3)});
    bench.port.setOpenFailure(bench.device(3), "timed out");
    selection.chooseComPort(3);
    // Waits until the open of COM3 is really under way. Choosing COM5 sooner could replace a
    // request that had not begun, and the overtaking would not be tested.
    QVERIFY(QTest::qWaitFor([&] { return bench.port.heldOpens() == 1; }));
    QVERIFY(selection.checking(3));
    // While its open is pending, the entry is marked as being checked and cannot be chosen again.
    QVERIFY(!selection.entryEnabled(3));
    QVERIFY(selection.pending());

    // The order matters: COM5 is chosen while COM3 is still held, and only then may COM3 fail. Its
    // late result must change neither the tick, the saved number nor the open port.
    selection.chooseComPort(5);
    bench.port.letHeldOpensGo();
    QVERIFY(portsSettled(selection));
    QVERIFY(bench.prompts.messages.isEmpty()); // COM3's failure was overtaken: no message
    QVERIFY(selection.entryChecked(5));
    QVERIFY(!selection.checking(3));
    QCOMPARE(ReadIniValue("Settings", "Port", path), QStringLiteral("5"));
    QVERIFY(bench.port.isOpen());
    QCOMPARE(bench.port.settings().device, bench.device(5));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
