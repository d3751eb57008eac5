// zcv as a program: its exit status, its output streams and the settings file beside it.
// Each test runs a copy of zcv in a folder of its own, so config.ini is the test's.

#include "SimProcess.h"
#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// zcv copied into a fresh folder, where its config.ini is the test's.
class ZcvFolder
{
public:
    ZcvFolder()
    {
        program_ = dir_.filePath("zcv");
        ready_ = QFile::copy(QStringLiteral(ZCV_PATH), program_);
    }
    bool ready() const { return ready_; }
    QString configPath() const { return dir_.filePath("config.ini"); }

    Run run(const QStringList& arguments) const
    {
        QProcess p;
        p.start(program_, arguments);
        p.closeWriteChannel(); // a question finds the end of input
        Run r;
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) {
            p.kill();
            return r;
        }
        r.exitCode = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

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

    QTest::newRow("--help") << QStringList{"--help"} << "Usage: zcv [--quiet] COMMAND";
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
