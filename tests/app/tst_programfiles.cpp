// Where config.ini and help.txt are: beside the program, or the user's and the shared ones when
// the package installed it.

#include "app/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;

namespace {

// Makes an empty file along with the folders above it, and says whether both worked. An existing
// file would be emptied, since WriteOnly truncates. The file is closed when f goes out of scope,
// so it is on the disk by the time the caller looks.
bool touch(const QString& path)
{
    QFile f(path);
    // The folders come first because QFile::open() does not make them; if mkpath() fails, &&
    // leaves the open untried.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && f.open(QIODevice::WriteOnly);
}

} // namespace

class TestProgramFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rule_data();
    void rule();
    void looksAtTheDisk();

private:
    QTemporaryDir dir_;
};

void TestProgramFiles::initTestCase()
{
    // Has to run before the first question to QStandardPaths. initTestCase() runs ahead of the
    // other slots, so looksAtTheDisk() works out its user folder in test mode too.
    QStandardPaths::setTestModeEnabled(true); // keeps the tester's own settings out of it
    QVERIFY(dir_.isValid());
}

void TestProgramFiles::rule_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("configBeside");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("userFolder");
    QTest::addColumn<QString>("configPath");
    QTest::addColumn<QString>("helpPath");

    const QString user = "/home/tech/.config/ZeltoControlVUtility";
    const QString userConfig = user + "/config.ini";
    QTest::newRow("unpacked, writable folder")
        << "/home/tech/zcv" << false << false << true << user << "/home/tech/zcv/config.ini"
        << "/home/tech/zcv/help.txt";
    QTest::newRow("unpacked, read-only folder")
        << "/opt/zcv" << false << false << false << user << userConfig << "/opt/zcv/help.txt";
    QTest::newRow("unpacked, read-only folder with config.ini")
        << "/opt/zcv" << false << true << false << user << "/opt/zcv/config.ini"
        << "/opt/zcv/help.txt";
    QTest::newRow("installed, a user") << "/usr/bin" << true << false << false << user << userConfig
                                       << "/usr/share/zeltocontrolvutility/help.txt";
    // root may write into /usr/bin; the marker still decides.
    QTest::newRow("installed, root") << "/usr/bin" << true << false << true << "/root/.config/x"
                                     << "/root/.config/x/config.ini"
                                     << "/usr/share/zeltocontrolvutility/help.txt";
    QTest::newRow("installed, config.ini beside the program")
        << "/usr/bin" << true << true << false << user << "/usr/bin/config.ini"
        << "/usr/share/zeltocontrolvutility/help.txt";
    // The trailing slash is deliberate input: the shared folder must still be found next to bin,
    // as /opt/zcv/share, and not below it.
    QTest::newRow("installed elsewhere")
        << "/opt/zcv/bin/" << true << false << false << user << userConfig
        << "/opt/zcv/share/zeltocontrolvutility/help.txt";
    // With an empty user folder the rule falls back to the program's own folder, although it is
    // not writable here; joining the empty name would give "/config.ini".
    QTest::newRow("installed, no user folder known") << "/usr/bin" << true << false << false << ""
                                                     << "/usr/bin/config.ini"
                                                     << "/usr/share/zeltocontrolvutility/help.txt";
}

void TestProgramFiles::rule()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, marker);
    QFETCH(bool, configBeside);
    QFETCH(bool, writable);
    QFETCH(QString, userFolder);
    QFETCH(QString, configPath);
    QFETCH(QString, helpPath);

    const ProgramFiles files =
        programFilesFor({programFolder, userFolder, marker, configBeside, writable});
    // The tables are written with forward slashes, so the results are converted before comparing
    // and the rows hold on a platform with other separators.
    QCOMPARE(QDir::fromNativeSeparators(files.configPath), configPath);
    QCOMPARE(QDir::fromNativeSeparators(files.helpPath), helpPath);
}

// The rule's inputs as the programs find them: the package's marker two folders up, a
// config.ini beside the program, the user's folder under the configuration folder.
void TestProgramFiles::looksAtTheDisk()
{
    const QString bin = dir_.filePath("usr/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        "/ZeltoControlVUtility";

    // So far only the empty usr/bin exists: no marker and no config.ini, but a writable folder, so
    // both files belong beside the program.
    ProgramSurroundings around = surroundingsOf(bin);
    QCOMPARE(around.userConfigFolder, userFolder);
    QVERIFY(!around.packageMarker);
    QVERIFY(!around.configBesideProgram);
    QVERIFY(around.programFolderWritable);
    QCOMPARE(programFilesIn(bin), (ProgramFiles{bin + "/config.ini", bin + "/help.txt"}));

    // The marker alone moves both paths, though usr/bin is still writable. surroundingsOf() is
    // asked anew each time, because what it returned before describes the disk as it was then.
    QVERIFY(touch(dir_.filePath("usr/share/zeltocontrolvutility/installed-by-package")));
    QVERIFY(surroundingsOf(bin).packageMarker);
    QCOMPARE(programFilesIn(bin),
             (ProgramFiles{userFolder + "/config.ini",
                           dir_.filePath("usr/share/zeltocontrolvutility/help.txt")}));

    // A config.ini beside the program outranks the marker. Only configPath is compared here, since
    // the marker still decides where the help is.
    QVERIFY(touch(bin + "/config.ini"));
    QVERIFY(surroundingsOf(bin).configBesideProgram);
    QCOMPARE(programFilesIn(bin).configPath, bin + "/config.ini");
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
