// zcv as a program: its exit status, its output streams and the settings file beside it.
// Each test runs a copy of zcv in a folder of its own, so config.ini is the test's.

#include "SilentServers.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "ZcvProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zcv::test;

namespace {

// zcv copied into a fresh folder, where its config.ini is the test's.
class ZcvFolder
{
public:
    ZcvFolder()
    {
        program_ = dir_.filePath("zcv");
        ready_ = QFile::copy(zcvProgram(), program_);
    }
    bool ready() const { return ready_; }
    QString configPath() const { return dir_.filePath("config.ini"); }

    Run run(const QStringList& arguments) const { return runProgram(program_, arguments); }

private:
    QTemporaryDir dir_;
    QString program_;
    bool ready_ = false;
};

} // namespace

class TestZcvProgram : public QObject
{
    Q_OBJECT
private slots:
    void portsOpensTheSimulatorMappedToCom1();
    void portsWithoutSettingsFileCreatesNone();
    void portsTriesSilentServersAtOnce();
    void ctrlCEndsAnOpenThatWaits();
    void assignMapsADeviceKeepingTheRest();
    void assignOfNothingChangesNothing();
    void globalOptionsComeBeforeTheCommand();
    void jobTakesTraceAfterItsName();
    void silentUnitGetsAHint();
    void usageErrors_data();
    void usageErrors();
    void helpGoesToStandardOutput_data();
    void helpGoesToStandardOutput();
};

void TestZcvProgram::portsOpensTheSimulatorMappedToCom1()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    const QByteArray config =
        "[Window]\r\nLeft=10\r\n[Ports]\r\nCOM1=" + sim.devicePath().toLocal8Bit() +
        "\r\nCOM2=/nonexistent/ttyZCV\r\n[Settings]\r\nPort=1\r\n";
    {
        QFile f(zcv.configPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config);
    }

    const Run r = zcv.run({"ports"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    const QRegularExpression com1("^COM1 +" + QRegularExpression::escape(sim.devicePath()) +
                                  " +opens$");
    QVERIFY2(!lines.filter(com1).isEmpty(), qPrintable(r.out));
    const QRegularExpression com2("^COM2 +/nonexistent/ttyZCV +does not open: .*\\S");
    QVERIFY2(!lines.filter(com2).isEmpty(), qPrintable(r.out));
    QCOMPARE(lines.filter(QRegularExpression("^COM\\d+ ")).size(), 10);
    QVERIFY2(lines.contains("Saved port: COM1 (" + sim.devicePath() + ")"), qPrintable(r.out));
    QCOMPARE(readFile(zcv.configPath()), config);
}

void TestZcvProgram::portsWithoutSettingsFileCreatesNone()
{
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    const Run r = zcv.run({"ports"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("Saved port: none"), qPrintable(r.out));
    QVERIFY(!QFile::exists(zcv.configPath()));
}

void TestZcvProgram::portsTriesSilentServersAtOnce()
{
    const SilentServers servers(10);
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    writeFile(zcv.configPath(), servers.portsSection());

    const Run r = zcv.run({"ports"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n');
    for (int n = 1; n <= 10; ++n) {
        QVERIFY2(lines.value(n).startsWith(QStringLiteral("COM%1 ").arg(n)), qPrintable(r.out));
        QVERIFY2(lines.value(n).endsWith(
                     "  does not open: the device server did not agree to RFC 2217 within 3 s "
                     "(is the port set to telnet(rfc2217)?)"),
                 qPrintable(r.out));
    }
    // All ten were held at once: none of the probes waited for another.
    QVERIFY(QTest::qWaitFor([&] { return servers.connected() == 0; }));
    QCOMPARE(servers.mostBeforeAClose(), 10);
}

void TestZcvProgram::ctrlCEndsAnOpenThatWaits()
{
    // A job opens its port as its first step: Ctrl+C while a device server keeps the open
    // waiting ends zcv as during the job.
    const SilentServers server(1);
    QTemporaryDir dir;
    ProgramRun zcv(zcvProgram(), {"backup", "--port",
                                  QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.ports()[0]),
                                  "--dir", dir.filePath("b")});
    QVERIFY(zcv.start());
    QVERIFY(zcv.waitFor([&] { return server.connected() == 1; }, "the connection"));
    zcv.sendSignal(SIGINT);
    QVERIFY(zcv.finish());
    const Run r = zcv.take();
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("zcv: interrupted\n"));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFileInfo::exists(dir.filePath("b/System.ZC5")));
}

void TestZcvProgram::assignMapsADeviceKeepingTheRest()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    const QByteArray config = "[Window]\r\nLeft=10\r\n[Settings]\r\nPort=1\r\n";
    {
        QFile f(zcv.configPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config);
    }

    const Run r = zcv.run({"ports", "--assign", "2", sim.devicePath()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("COM2 is now " + sim.devicePath() + "\n"), qPrintable(r.out));
    // Probed again at once.
    const QRegularExpression com2("^COM2 +" + QRegularExpression::escape(sim.devicePath()) +
                                  " +opens$");
    QVERIFY2(!r.out.split('\n').filter(com2).isEmpty(), qPrintable(r.out));
    QCOMPARE(readFile(zcv.configPath()),
             config + "[Ports]\r\nCOM2=" + sim.devicePath().toLocal8Bit() + "\r\n");
}

void TestZcvProgram::assignOfNothingChangesNothing()
{
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    const Run r = zcv.run({"ports", "--assign", "3", "/nonexistent/ttyZCV"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("zcv: /nonexistent/ttyZCV: no such device ("), qPrintable(r.err));
    QVERIFY(!QFile::exists(zcv.configPath()));
}

void TestZcvProgram::globalOptionsComeBeforeTheCommand()
{
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    QTemporaryDir dir;
    const QString trace = dir.filePath("backup.trace");
    const Run r = zcv.run({"--quiet", "--trace", trace, "backup", "--port", "/nonexistent/ttyZCV",
                           "--dir", dir.filePath("b")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("zcv: cannot open /nonexistent/ttyZCV: no such device."),
             qPrintable(r.err));
    const QByteArray traced = readFile(trace);
    QVERIFY2(traced.startsWith("# wire trace of zcv KQ0917 V7.6, begun "), traced.constData());
    QVERIFY2(traced.contains(" - open /nonexistent/ttyZCV 9600,N,8,1"), traced.constData());

    const Run unwritable = zcv.run({"--trace", dir.filePath("no/such/folder/t"), "backup", "--port",
                                    "/nonexistent/ttyZCV", "--dir", dir.filePath("b")});
    QCOMPARE(unwritable.exitCode, 1);
    QVERIFY2(unwritable.err.startsWith("zcv: cannot write the trace "), qPrintable(unwritable.err));

    // The probes run at once, each on a line of its own: one trace would mix them.
    const Run ports = zcv.run({"--trace", dir.filePath("ports.trace"), "ports"});
    QCOMPARE(ports.exitCode, 2);
    QVERIFY2(ports.err.contains("it takes no --trace"), qPrintable(ports.err));
    QVERIFY(!QFile::exists(dir.filePath("ports.trace")));
}

void TestZcvProgram::jobTakesTraceAfterItsName()
{
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    QTemporaryDir dir;
    const QString trace = dir.filePath("job.trace");
    const Run r =
        zcv.run({"--trace", dir.filePath("overruled.trace"), "mixlog", "--port",
                 "/nonexistent/ttyZCV", "--file", dir.filePath("log.txt"), "--trace", trace});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("zcv: cannot open /nonexistent/ttyZCV: no such device."),
             qPrintable(r.err));
    QVERIFY2(readFile(trace).contains(" - open /nonexistent/ttyZCV 9600,N,8,1 text, input length "
                                      "1, input buffer 1024 failed: no such device: "),
             readFile(trace).constData());
    QVERIFY(!QFile::exists(dir.filePath("overruled.trace")));
}

void TestZcvProgram::silentUnitGetsAHint()
{
    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    QTemporaryDir dir;
    SimProcess silent({"--silent"});
    QVERIFY2(silent.start(), qPrintable(silent.error()));
    // About 3 s: a settling second and the 2 s presence wait.
    const Run r =
        zcv.run({"mixlog", "--port", silent.devicePath(), "--file", dir.filePath("log.txt")});
    QCOMPARE(r.exitCode, 1);
    // The status texts stay as they are; the hint goes to standard error.
    QCOMPARE(r.out, QStringLiteral("Checking for Zelto-Control V...\nError - no response \n"));
    QCOMPARE(r.err, QStringLiteral("zcv: the controller did not answer. Check the cable and the "
                                   "serial adapter, and that the controller shows its Start "
                                   "page.\n"));

    // A unit that answers and then fails gets no hint.
    SimProcess answering({"--fail-at", "R:1:4:busy"});
    QVERIFY2(answering.start(), qPrintable(answering.error()));
    const Run backup = zcv.run({"backup", "--port", answering.devicePath(), "--dir", dir.path(),
                                "--recipes-only", "--limit", "1"});
    QCOMPARE(backup.exitCode, 1);
    QVERIFY2(backup.out.endsWith("Error - recipe 1 parameter 4 - Backup cancelled\n"),
             qPrintable(backup.out));
    QVERIFY2(backup.err.isEmpty(), qPrintable(backup.err));
}

void TestZcvProgram::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("message"); // part of what standard error says

    const QByteArray none;
    QTest::newRow("nothing") << QStringList{} << none << "Usage: zcv";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << none << "frobnicate";
    QTest::newRow("report without kind") << QStringList{"report"} << none << "recipe, system";
    QTest::newRow("report of no kind")
        << QStringList{"report", "kitchen", "a", "b"} << none << "recipe, system";
    QTest::newRow("report with one file")
        << QStringList{"report", "recipe", "a"} << none << "SOURCE and DEST";
    QTest::newRow("report with three files")
        << QStringList{"report", "system", "a", "b", "c"} << none << "SOURCE and DEST";
    QTest::newRow("backup without --dir")
        << QStringList{"backup", "--port", "1"} << none << "--dir";
    QTest::newRow("recipe 100") << QStringList{"backup", "--dir", "d", "--select", "1,100"} << none
                                << "1,100";
    QTest::newRow("backward range")
        << QStringList{"backup", "--dir", "d", "--select", "9-5"} << none << "9-5";
    QTest::newRow("--select and --up-to")
        << QStringList{"backup", "--dir", "d", "--select", "1", "--up-to", "5"} << none
        << "not both";
    QTest::newRow("--up-to 100") << QStringList{"backup", "--dir", "d", "--up-to", "100"} << none
                                 << "--up-to 100";
    QTest::newRow("--up-to letters")
        << QStringList{"backup", "--dir", "d", "--up-to", "x"} << none << "--up-to x";
    QTest::newRow("--limit a word")
        << QStringList{"backup", "--dir", "d", "--limit", "many"} << none << "--limit many";
    QTest::newRow("--limit a fraction")
        << QStringList{"backup", "--dir", "d", "--limit", "2.5"} << none << "--limit 2.5";
    QTest::newRow("--limit empty")
        << QStringList{"backup", "--dir", "d", "--limit", ""} << none << "--limit";
    QTest::newRow("compare without --dir") << QStringList{"compare", "--fast"} << none << "--dir";
    QTest::newRow("compare --up-to a fraction")
        << QStringList{"compare", "--dir", "d", "--up-to", "3.5"} << none << "--up-to 3.5";
    QTest::newRow("restore --verify with a value")
        << QStringList{"restore", "--dir", "d", "--verify=yes"} << none << "verify";
    QTest::newRow("port 11") << QStringList{"backup", "--dir", "d", "--port", "11"} << none
                             << "--port 11";
    QTest::newRow("saved port no number") << QStringList{"restore", "--dir", "d"}
                                          << QByteArray("[Settings]\r\nPort=abc\r\n") << "--port";
    QTest::newRow("restore with a stray argument")
        << QStringList{"restore", "--dir", "d", "extra"} << none << "extra";
    QTest::newRow("mixlog without --file") << QStringList{"mixlog"} << none << "--file";
    QTest::newRow("--file without value") << QStringList{"mixlog", "--file"} << none << "file";
    QTest::newRow("upgrade without --image")
        << QStringList{"upgrade", "--yes"} << none << "--image";
    QTest::newRow("unknown option") << QStringList{"ports", "--bogus"} << none << "bogus";
    QTest::newRow("--trace without file")
        << QStringList{"--trace"} << none << "--trace needs a file";
    QTest::newRow("--trace= without file")
        << QStringList{"--trace=", "ports"} << none << "--trace needs a file";
    QTest::newRow("only global options") << QStringList{"--quiet"} << none << "Usage: zcv";
    QTest::newRow("job's --trace without file")
        << QStringList{"mixlog", "--file", "f", "--trace"} << none << "trace";
    QTest::newRow("--assign without device")
        << QStringList{"ports", "--assign", "2"} << none << "N and DEVICE";
    QTest::newRow("--assign 11") << QStringList{"ports", "--assign", "11", "/dev/null"} << none
                                 << "--assign 11";
}

void TestZcvProgram::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, config);
    QFETCH(QString, message);

    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    if (!config.isEmpty()) {
        QFile f(zcv.configPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config);
    }
    const Run r = zcv.run(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // The settings file stays as it was; none is made.
    QCOMPARE(readFile(zcv.configPath()), config.isEmpty() ? QByteArray("<missing>") : config);
}

void TestZcvProgram::helpGoesToStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("start");

    QTest::newRow("--help") << QStringList{"--help"}
                            << "Usage: zcv [--trace FILE] [--quiet] COMMAND";
    QTest::newRow("backup --help")
        << QStringList{"backup", "--help"}
        << "Usage: zcv backup [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to "
           "N] [--limit N] [--overwrite] [--fast]";
    QTest::newRow("compare --help")
        << QStringList{"compare", "--help"}
        << "Usage: zcv compare [--port PORT] --dir DIR [--recipes-only] [--select LIST | --up-to "
           "N] [--fast]";
    QTest::newRow("report recipe -h")
        << QStringList{"report", "recipe", "-h"} << "Usage: zcv report recipe SOURCE DEST";
}

void TestZcvProgram::helpGoesToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);

    ZcvFolder zcv;
    QVERIFY(zcv.ready());
    const Run r = zcv.run(arguments);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
    QVERIFY(r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestZcvProgram)
#include "tst_zcvprogram.moc"
