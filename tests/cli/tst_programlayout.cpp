// The programs as the package installs them and as a copy in a folder: which config.ini zcv
// uses, and what --version answers. Each test lays out a folder tree of its own.

#include "ProgramRun.h"
#include "SimProcess.h"
#include "TestFiles.h"

#include "version/ProgramInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// A copy of zcv in <root>/usr/bin with the package's marker in <root>/usr/share, and a home
// of its own.
class InstalledTree
{
public:
    InstalledTree()
    {
        ready_ =
            QDir().mkpath(dir_.filePath("usr/bin")) && QFile::copy(QStringLiteral(ZCV_PATH), zcv());
        writeFile(dir_.filePath("usr/share/zeltocontrolvutility/installed-by-package"), "marker\n");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", dir_.filePath("home"));
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("home/.config"));
    }
    bool ready() const { return ready_; }
    QString zcv() const { return dir_.filePath("usr/bin/zcv"); }
    QString userConfig() const
    {
        return dir_.filePath("home/.config/ZeltoControlVUtility/config.ini");
    }
    QString besideConfig() const { return dir_.filePath("usr/bin/config.ini"); }
    Run run(const QStringList& arguments) const
    {
        return runProgram(zcv(), arguments, {.environment = env_});
    }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    bool ready_ = false;
};

} // namespace

class TestProgramLayout : public QObject
{
    Q_OBJECT
private slots:
    void installedZcvUsesTheUsersSettings();
    void configBesideTheInstalledProgramWins();
    void versionWithoutDisplay_data();
    void versionWithoutDisplay();
    void librariesNotTakenFromTheWorkingFolder_data();
    void librariesNotTakenFromTheWorkingFolder();
};

void TestProgramLayout::installedZcvUsesTheUsersSettings()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    InstalledTree tree;
    QVERIFY(tree.ready());
    writeFile(tree.userConfig(),
              "[Ports]\r\nCOM2=" + sim.devicePath().toLocal8Bit() + "\r\n[Settings]\r\nPort=2\r\n");

    const Run r = tree.run({"ports"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("Settings file: " + tree.userConfig()), qPrintable(r.out));
    const QRegularExpression com2("^COM2 +" + QRegularExpression::escape(sim.devicePath()) +
                                  " +opens$");
    QVERIFY2(!lines.filter(com2).isEmpty(), qPrintable(r.out));
    QVERIFY2(lines.contains("Saved port: COM2 (" + sim.devicePath() + ")"), qPrintable(r.out));
    QVERIFY(!QFile::exists(tree.besideConfig()));
}

void TestProgramLayout::configBesideTheInstalledProgramWins()
{
    InstalledTree tree;
    QVERIFY(tree.ready());
    writeFile(tree.userConfig(), "[Settings]\r\nPort=2\r\n");
    writeFile(tree.besideConfig(), "[Settings]\r\nPort=7\r\n");

    const Run r = tree.run({"ports"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("Settings file: " + tree.besideConfig()), qPrintable(r.out));
    QVERIFY2(r.out.contains("Saved port: COM7"), qPrintable(r.out));
}

void TestProgramLayout::versionWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << QString(GUI_PATH) << "ZeltoControlVUtility";
    QTest::newRow("zcv") << QString(ZCV_PATH) << "zcv";
    QTest::newRow("zcv-sim") << QString(ZCV_SIM_PATH) << "zcv-sim";
}

// No display and no platform plugin to fall back on: a program that made its window would fail.
void TestProgramLayout::versionWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, name);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(variable);
    }
    const Run r = runProgram(program, {"--version"}, {.environment = env});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.size() <= 2, qPrintable(r.out));
    QCOMPARE(lines.first(), name + " " + zcv::AppVersionText);
    if (lines.size() == 2) {
        QVERIFY2(
            QRegularExpression("^Source revision: [0-9a-zA-Z._-]+$").match(lines[1]).hasMatch(),
            qPrintable(lines[1]));
    }
}

void TestProgramLayout::librariesNotTakenFromTheWorkingFolder_data()
{
    versionWithoutDisplay_data();
}

// A program started in a folder that holds a file named as one of its libraries loads the real
// library: the working folder is not on its library search path.
void TestProgramLayout::librariesNotTakenFromTheWorkingFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, name);

    QTemporaryDir folder;
    writeFile(folder.filePath("libQt6Core.so.6"), "not a library");
    // The program starts in the test's working folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run r = runProgram(program, {"--version"});
    QDir::setCurrent(before);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.startsWith(name + " " + zcv::AppVersionText));
}

QTEST_GUILESS_MAIN(TestProgramLayout)
#include "tst_programlayout.moc"
