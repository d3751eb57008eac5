// The jobs against zcv-sim units that fail on the line, in real time through QSerialPort: the
// unit vanishes (its device closes, as when an adapter is pulled out), stalls, cuts a reply
// short or puts noise in front of it. Every job must end promptly with a failure text, keep
// what it had saved, and leave a port that the next job can open again. The faults strike
// early, and the next job is a backup of a unit without recipes (two commands), so the whole
// program takes about half a minute.

#include "ImageFiles.h"
#include "SimLine.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/RestoreRuns.h"
#include "mixlog/MixLogJob.h"
#include "upgrade/UpgradeJob.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zcv;
using namespace zcv::test;

namespace {

// The utility on the real port, and units plugged in and out of it; both sides traced.
struct LineRig : SimLine
{
    LineRig() : SimLine(QStringList())
    {
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        traceBothSides();
    }

    // A unit with these zcv-sim options, at the speed of a real line, and the port opened on it.
    bool plug(QStringList options)
    {
        options << "--char-us"
                << "521";
        return SimLine::plug(options);
    }

    // Backup of recipe 1 into the folder, as zcv backup --recipes-only --limit 1 does it.
    JobOutcome backupRecipe1()
    {
        return runBackup(context, {dir.path(), true, [](int r) { return r == 1; }, 1});
    }

    // The job after a fault: a fresh unit without recipes, plugged in, is backed up fine.
    void nextJobWorks()
    {
        QVERIFY(plug({"--recipes", "0"}));
        QVERIFY(backupRecipe1().succeeded());
        QCOMPARE(status.text(), QStringLiteral("Finished"));
        QVERIFY(readFile(recipeFile()).endsWith("Calibration Type\t\r\n@\r\n"));
    }

    QString recipeFile() const { return backupFilePath(dir.path(), RecipeFileName); }

    QTemporaryDir dir;
};

} // namespace

class TestLineFaults : public QObject
{
    Q_OBJECT
private slots:
    void backupFault_data();
    void backupFault();
    void restoreFault_data();
    void restoreFault();
    void mixLogUnitVanishesMidStream();
    void upgradeUnitVanishesMidImage();
};

void TestLineFaults::backupFault_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<bool>("unitGone");
    QTest::addColumn<bool>("lateReply"); // one is on its way when the job has ended

    // "*3", then "# R 1 4", "# R 1 5": the third parameter read gets no reply.
    QTest::newRow("unit vanishes")
        << QStringList{"--recipes", "1", "--vanish-after-lines", "3"}
        << "Error - recipe 1 parameter 6 - Backup cancelled" << true << false;
    // "?11" comes as "?1" and no CR.
    QTest::newRow("reply cut short")
        << QStringList{"--recipes", "0", "--cut-reply-at", "2:2"}
        << "Error - recipe 1 parameter 4 - Backup cancelled" << false << false;
    // The reply comes only after the utility gave up on it, however slow the machine.
    QTest::newRow("unit stalls") << QStringList{"--recipes", "0", "--hold-reply", "2"}
                                 << "Error - recipe 1 parameter 4 - Backup cancelled" << false
                                 << true;
    // A unit that is gone before the backup starts leaves the earlier backup alone.
    QTest::newRow("unit gone at the start")
        << QStringList{"--silent"} << "Error - no response - Backup cancelled" << false << false;
}

void TestLineFaults::backupFault()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, finalStatus);
    QFETCH(bool, unitGone);
    QFETCH(bool, lateReply);

    LineRig rig;
    writeFile(rig.recipeFile(), "earlier backup\r\n");
    QVERIFY(rig.plug(faults));

    QVERIFY(!rig.backupRecipe1().succeeded());
    QCOMPARE(rig.status.text(), finalStatus);
    QCOMPARE(rig.port.isOpen(), !unitGone);
    // The earlier backup stays whatever the unit did.
    QCOMPARE(readFile(rig.recipeFile()), QByteArray("earlier backup\r\n"));
    const QList<HistoryEntry> kept = readHistory(rig.dir.path());
    if (finalStatus.contains("no response")) {
        QVERIFY(kept.isEmpty());
    } else {
        // The unit answered: what the run read, up to the failure, is an incomplete entry.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().kind, HistoryKind::Incomplete);
        const QByteArray saved = readFile(QDir(kept.first().path).filePath(RecipeFileName));
        QVERIFY2(saved.startsWith("Zelto-Control V") && saved.endsWith("\t\r\n@\r\n"),
                 saved.constData());
    }

    // A late reply, once it has come, is discarded when the next job opens the port. (That a
    // port whose device went away costs no CPU is scripts/bench-goneport-cpu.sh's to measure.)
    if (lateReply) {
        rig.sim.sendSignal(SIGUSR1);
        QVERIFY(waitUntil([&] { return rig.port.inputWaiting() > 0; }, 10000));
    }
    rig.nextJobWorks();
}

void TestLineFaults::restoreFault_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<bool>("unitGone");

    // "*3" and the first write are answered, the second write finds no unit.
    QTest::newRow("unit vanishes")
        << QStringList{"--vanish-after-lines", "2"} << "Comms error - please check" << true;
    // Line noise in front of every reply: the writes themselves reach the unit, and a reply
    // that does not begin with "?" counts as accepted.
    QTest::newRow("noise") << QStringList{"--noise", "\\x00~\\x7f"} << "Finished" << false;
}

void TestLineFaults::restoreFault()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, finalStatus);
    QFETCH(bool, unitGone);

    LineRig rig;
    const QByteArray backup = "Zelto-Control V 5.10 \r\nRecipe No.\tFirst Mix Time\t\r\n@\r\n"
                              "1\t10\t20\t30\t40\t50\r\n";
    writeFile(rig.recipeFile(), backup);
    QVERIFY(rig.plug(faults));

    const JobOutcome outcome = runRestore(rig.context, rig.dir.path(), true);
    QCOMPARE(rig.status.text(), finalStatus);
    QCOMPARE(outcome.succeeded(), finalStatus == "Finished");
    QCOMPARE(rig.port.isOpen(), !unitGone);
    QCOMPARE(readFile(rig.recipeFile()), backup);

    rig.nextJobWorks();
}

void TestLineFaults::mixLogUnitVanishesMidStream()
{
    LineRig rig;
    // The stream of 200 records of about 90 characters starts some 4 s after the first "*3"
    // (a 2 s presence wait and a settling pause); the unit vanishes a second into it.
    QVERIFY(rig.plug({"--mix-log-records", "200", "--vanish-after-ms", "4000"}));
    const QString logPath = rig.dir.filePath("log.txt");
    writeFile(logPath, "earlier section\r\n");
    rig.prompts.saveAnswers.append(logPath);

    QElapsedTimer took;
    took.start();
    QVERIFY(!downloadMixLog(rig.context).succeeded());
    QCOMPARE(rig.status.text(), QStringLiteral("Error - port failure - download aborted"));
    // Short of the 40 s log window: the lost port ends the download, not the window.
    QVERIFY2(took.elapsed() < 40000, qPrintable(QString::number(took.elapsed())));

    // The earlier section is kept, and every record line written is complete.
    const QByteArray saved = readFile(logPath);
    QVERIFY(saved.startsWith("earlier section\r\n"));
    QVERIFY(saved.count('\r') > 3);
    QVERIFY(saved.endsWith('\n'));

    rig.nextJobWorks();
}

void TestLineFaults::upgradeUnitVanishesMidImage()
{
    LineRig rig;
    QVERIFY(rig.plug({"--vanish-after-ms", "1500", "--boot-ms", "200"}));
    ImageFiles files;
    rig.prompts.openAnswers.append(
        files.write(QStringLiteral("upgrade.bin"), workingImage(30000, "Zelto-Control V 6.02")));

    QElapsedTimer took;
    took.start();
    QVERIFY(!runUpgrade(rig.context).succeeded());
    QCOMPARE(rig.status.text(), QStringLiteral("ERROR: Flash download fail"));
    QVERIFY2(took.elapsed() < 15000, qPrintable(QString::number(took.elapsed())));

    rig.nextJobWorks();
}

QTEST_GUILESS_MAIN(TestLineFaults)
#include "tst_linefaults.moc"
