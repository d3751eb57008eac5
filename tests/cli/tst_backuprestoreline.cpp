// zcv backup and zcv restore in real time through real serial ports: a recipe saved from one
// zcv-sim unit lands unchanged in a second one (about half a minute), and a full backup whose
// recipe run finds the unit busy fails, with its progress line on a terminal.

#include "SimProcess.h"
#include "ZcvProgram.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

QJsonObject recipesIn(const QString& stateFile)
{
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object().value("recipes").toObject();
}

} // namespace

class TestBackupRestoreLine : public QObject
{
    Q_OBJECT
private slots:
    void recipeTravelsFromOneUnitToAnother();
    void busyRecipeRunFailsTheFullBackup();
};

void TestBackupRestoreLine::recipeTravelsFromOneUnitToAnother()
{
    QTemporaryDir dir;
    const QString sourceState = dir.filePath("source.json");
    const QString targetState = dir.filePath("target.json");
    // Both sides traced, so that a failure shows when each byte went and came.
    SimProcess source(
        {"--recipes", "1", "--state", sourceState, "--trace", dir.filePath("source-sim.trace")});
    SimProcess target(
        {"--recipes", "0", "--state", targetState, "--trace", dir.filePath("target-sim.trace")});
    QVERIFY2(source.start(), qPrintable(source.error()));
    QVERIFY2(target.start(), qPrintable(target.error()));

    const Run backup =
        runZcv({"--trace", dir.filePath("backup.trace"), "backup", "--port", source.devicePath(),
                "--dir", dir.path(), "--recipes-only", "--limit", "1"});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY(backup.out.endsWith("Recipe 1\nFinished\n"));
    // No progress line where standard error is no terminal.
    QVERIFY(!backup.out.contains('\r') && !backup.err.contains('\r'));
    QVERIFY(QFile::exists(dir.filePath("Recipes.ZC5")));

    const Run restore = runZcv({"--trace", dir.filePath("restore.trace"), "restore", "--port",
                                target.devicePath(), "--dir", dir.path(), "--recipes-only"});
    QCOMPARE(restore.exitCode, 0);
    QVERIFY(restore.out.endsWith("Restoring Recipe 1\nFinished\n"));

    source.stop();
    target.stop();
    const QJsonObject saved = recipesIn(sourceState);
    QVERIFY(!saved.isEmpty());
    QCOMPARE(recipesIn(targetState), saved);
}

void TestBackupRestoreLine::busyRecipeRunFailsTheFullBackup()
{
    QTemporaryDir dir;
    // Two system parameters, so that the system run is short; from the second "*3" on, the
    // unit answers only "?10".
    const QString state = dir.filePath("unit.json");
    QFile stateFile(state);
    QVERIFY(stateFile.open(QIODevice::WriteOnly));
    stateFile.write(R"({"generation": "current", "ident": "Zelto-Control V 5.10",
                        "recipes": {}, "system": {"101": "7", "102": "8"}})");
    stateFile.close();
    SimProcess unit(
        {"--state", state, "--busy-ident-from", "2", "--trace", dir.filePath("sim.trace")});
    QVERIFY2(unit.start(), qPrintable(unit.error()));
    const QByteArray earlier = "earlier recipes\r\n";
    QFile recipes(dir.filePath("Recipes.ZC5"));
    QVERIFY(recipes.open(QIODevice::WriteOnly));
    recipes.write(earlier);
    recipes.close();

    // Standard error on a terminal, as on a technician's screen.
    const Run backup = runZcv({"--trace", dir.filePath("zcv.trace"), "backup", "--port",
                               unit.devicePath(), "--dir", dir.path(), "--overwrite"},
                              {.terminal = Terminal::StandardError});
    QCOMPARE(backup.exitCode, 1);
    // The system run's "Finished" does not hide the failed recipe run.
    QVERIFY(backup.out.endsWith("Finished\nError - controller busy - Backup cancelled\n"));
    QVERIFY(recipes.open(QIODevice::ReadOnly));
    QCOMPARE(recipes.readAll(), earlier);
    // The progress line rewrote itself on the terminal and was cleared at the end.
    QVERIFY(backup.terminal.contains("\rSystem parameters  [") && backup.terminal.contains("%"));
    QVERIFY(backup.terminal.endsWith("\r\x1b[K"));
}

QTEST_GUILESS_MAIN(TestBackupRestoreLine)
#include "tst_backuprestoreline.moc"
