// zcv backup and zcv restore in real time through real serial ports: a recipe saved from one
// zcv-sim unit lands unchanged in a second one (about half a minute), and a full backup whose
// recipe run finds the unit busy fails, with its progress line on a terminal.

#include "ProgramRun.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace zcv::test;

namespace {

// zcv with the arguments, its two streams as one.
Run runZcv(const QStringList& arguments)
{
    return runProgram(QStringLiteral(ZCV_PATH), arguments, QProcessEnvironment::systemEnvironment(),
                      60000, Output::Merged);
}

// zcv with its standard error on a pseudo-terminal, as on a technician's screen. Returns the
// exit code (-1 when it did not end in time); what it wrote to each stream.
int runZcvOnATerminal(const QStringList& arguments, QByteArray* output, QByteArray* errors)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return -1;
    }
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QProcess zcv;
    zcv.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    zcv.start(QStringLiteral(ZCV_PATH), arguments);
    zcv.closeWriteChannel();
    // Read as it comes, so that the terminal's buffer never holds zcv up.
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
            errors->append(buffer, n);
        }
    };
    QElapsedTimer took;
    took.start();
    while (!zcv.waitForFinished(100) && took.elapsed() < 60000) {
        drain();
    }
    drain();
    ::close(terminal);
    ::close(master);
    *output = zcv.readAllStandardOutput();
    return zcv.state() == QProcess::NotRunning && zcv.exitStatus() == QProcess::NormalExit
               ? zcv.exitCode()
               : -1;
}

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
    SimProcess source({"--recipes", "1", "--state", sourceState});
    SimProcess target({"--recipes", "0", "--state", targetState});
    QVERIFY2(source.start(), qPrintable(source.error()));
    QVERIFY2(target.start(), qPrintable(target.error()));

    const Run backup = runZcv({"backup", "--port", source.devicePath(), "--dir", dir.path(),
                               "--recipes-only", "--limit", "1"});
    QCOMPARE(backup.exitCode, 0);
    QVERIFY2(backup.out.endsWith("Recipe 1\nFinished\n"), qPrintable(backup.out));
    QVERIFY(!backup.out.contains('\r')); // no progress line where standard error is no terminal
    QVERIFY(QFile::exists(dir.filePath("Recipes.ZC5")));

    const Run restore =
        runZcv({"restore", "--port", target.devicePath(), "--dir", dir.path(), "--recipes-only"});
    QCOMPARE(restore.exitCode, 0);
    QVERIFY2(restore.out.endsWith("Restoring Recipe 1\nFinished\n"), qPrintable(restore.out));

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
    SimProcess unit({"--state", state, "--busy-ident-from", "2"});
    QVERIFY2(unit.start(), qPrintable(unit.error()));
    const QByteArray earlier = "earlier recipes\r\n";
    QFile recipes(dir.filePath("Recipes.ZC5"));
    QVERIFY(recipes.open(QIODevice::WriteOnly));
    recipes.write(earlier);
    recipes.close();

    QByteArray out;
    QByteArray errors;
    QCOMPARE(runZcvOnATerminal(
                 {"backup", "--port", unit.devicePath(), "--dir", dir.path(), "--overwrite"}, &out,
                 &errors),
             1);
    // The system run's "Finished" does not hide the failed recipe run.
    QVERIFY2(out.endsWith("Finished\nError - controller busy - Backup cancelled\n"),
             out.constData());
    QVERIFY(recipes.open(QIODevice::ReadOnly));
    QCOMPARE(recipes.readAll(), earlier);
    // The progress line rewrote itself on the terminal and was cleared at the end.
    QVERIFY2(errors.contains("\rSystem parameters  [") && errors.contains("%"), errors.constData());
    QVERIFY2(errors.endsWith("\r\x1b[K"), errors.toHex(' ').constData());
}

QTEST_GUILESS_MAIN(TestBackupRestoreLine)
#include "tst_backuprestoreline.moc"
