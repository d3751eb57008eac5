// Choosing and making the backup folder.

#include "app/BackupFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;

class TestBackupFolder : public QObject
{
    Q_OBJECT
private slots:
    void createNewFolder_data();
    void createNewFolder();
    void drivesIncludeTheRootAndHome();
};

void TestBackupFolder::createNewFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created"); // relative to the open folder; empty: refused
    QTest::addColumn<QString>("message");

    QTest::newRow("plain name") << "Backup1"
                                << "Backup1"
                                << "";
    // The name may be a relative path, as long as its parent is there.
    QTest::newRow("below an existing folder") << "existing/Inner"
                                              << "existing/Inner"
                                              << "";
    QTest::newRow("empty name") << ""
                                << ""
                                << "Please enter a directory name in the box provided";
    // A folder that is already there counts as a failure and is not handed back as if it were new.
    QTest::newRow("exists already") << "existing"
                                    << ""
                                    << "Error creating directory. Please check";
    // Missing parents are not made along the way, so a two-level name fails when its first level
    // is absent.
    QTest::newRow("parent missing") << "missing/Inner"
                                    << ""
                                    << "Error creating directory. Please check";
}

void TestBackupFolder::createNewFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QString, message);

    // A fresh folder for each row, holding just "existing", so no row sees what another one made.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("existing"));
    // The zcv:: is needed: inside this class the plain name finds the test slot, which takes no
    // arguments.
    const NewFolder result = zcv::createNewFolder(dir.path(), name);
    QCOMPARE(result.message, message);
    if (created.isEmpty()) {
        QVERIFY(result.path.isEmpty());
    } else {
        // The path comes back with the platform's separators, so the expected one is converted as
        // well.
        QCOMPARE(result.path, QDir::toNativeSeparators(dir.path() + "/" + created));
        QVERIFY(QFileInfo(result.path).isDir());
    }
}

void TestBackupFolder::drivesIncludeTheRootAndHome()
{
    const QStringList drives = backupDrives();
    // contains() compares whole strings, hence the same conversion to native separators here.
    QVERIFY(drives.contains(QDir::toNativeSeparators(QDir::rootPath())));
    QVERIFY(drives.contains(QDir::toNativeSeparators(QDir::homePath())));
    // A system mount must not be offered as a place for backups.
    QVERIFY(!drives.contains("/proc"));
    QVERIFY(canOpenFolder(QDir::rootPath()));
    QVERIFY(!canOpenFolder("/no/such/folder"));
}

QTEST_GUILESS_MAIN(TestBackupFolder)
#include "tst_backupfolder.moc"
