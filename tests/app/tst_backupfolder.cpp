// Choosing and making the backup folder.

#include "WhyNot.h"

#include "app/BackupFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

class TestBackupFolder : public QObject
{
    Q_OBJECT
private slots:
    void createNewFolder_data();
    void createNewFolder();
    void drivesIncludeTheRootAndHome();
};

// An empty "created" column marks a refusal, so the message column is compared only in those rows.
void TestBackupFolder::createNewFolder_data()
{
    QTest::addColumn<QString>("name");    // "<dir>" stands for the folder that holds the open one
    QTest::addColumn<QString>("created"); // relative to the open folder; empty: refused
    QTest::addColumn<QString>("message");

    const QString refused = "Error creating directory. Please check";
    QTest::newRow("plain name") << "Backup1"
                                << "Backup1"
                                << "";
    // The only refusal with a text of its own; it is still reported as DiskWrite like the others.
    QTest::newRow("empty name") << ""
                                << ""
                                << "Please enter a directory name in the box provided";
    QTest::newRow("exists already") << "existing"
                                    << "" << refused;
    // Only a folder directly below the open folder is made.
    QTest::newRow("below an existing folder") << "existing/Inner"
                                              << "" << refused;
    QTest::newRow("parent missing") << "missing/Inner"
                                    << "" << refused;
    // Without a check on the name this would succeed, because the parent of "../beside" exists and
    // can be written to.
    QTest::newRow("beside the open folder") << "../beside"
                                            << "" << refused;
    // The temporary directory is not known while the table is built, so the test puts its absolute
    // path in place of "<dir>" later.
    QTest::newRow("path from the root") << "<dir>/fromRoot"
                                        << "" << refused;
    QTest::newRow("the open folder") << "."
                                     << "" << refused;
    QTest::newRow("above the open folder") << ".."
                                           << "" << refused;
}

void TestBackupFolder::createNewFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The open folder lies one level below the temporary directory. A folder wrongly made by
    // "../beside" or "<dir>/fromRoot" then still lands in the tree that is listed below and
    // removed at the end.
    const QString open = dir.filePath("open");
    QVERIFY(QDir(dir.path()).mkpath("open/existing"));
    // Lists the whole temporary tree, not just the open folder. The paths are sorted because
    // QDirIterator promises no order, and two listings could otherwise differ without any change
    // on disk.
    const auto everything = [&] {
        QStringList found;
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            found.append(it.next());
        }
        found.sort();
        return found;
    };
    const QStringList before = everything();

    const Result<QString> result = zcv::createNewFolder(open, name.replace("<dir>", dir.path()));
    if (created.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(result.kind(), FailureKind::DiskWrite);
        QCOMPARE(result.text(), message);
        // A refusal must leave nothing half made: "missing/Inner", for one, must not leave
        // "missing" behind.
        QCOMPARE(everything(), before);
    } else {
        QVERIFY2(result, qPrintable(whyNot(result)));
        // The result is the full path in native separators, so "Backup1" comes back as the open
        // folder's path with Backup1 below it.
        QCOMPARE(*result, QDir::toNativeSeparators(open + "/" + created));
        QVERIFY(QFileInfo(*result).isDir());
    }
}

void TestBackupFolder::drivesIncludeTheRootAndHome()
{
    const QStringList drives = backupDrives();
    QVERIFY(drives.contains(QDir::toNativeSeparators(QDir::rootPath())));
    QVERIFY(drives.contains(QDir::toNativeSeparators(QDir::homePath())));
    // Kernel file systems such as /proc are mounted too, but are no place for a backup.
    QVERIFY(!drives.contains("/proc"));
    QVERIFY(canOpenFolder(QDir::rootPath()));
    QVERIFY(!canOpenFolder("/no/such/folder"));
}

QTEST_GUILESS_MAIN(TestBackupFolder)
#include "tst_backupfolder.moc"
