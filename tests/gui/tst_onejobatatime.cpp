// One job at a time on the one port: while any job runs, every control that would start
// another job or touch the port is off, and all of them are back once it ends, however it
// ended. On the virtual clock, with the window's own buttons.

#include "../upgrade/ImageFiles.h"
#include "FlashPeer.h"
#include "SimPeer.h"
#include "TestFiles.h"
#include "WindowBench.h"

#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"

#include <QAction>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

enum class Job { Backup, Restore, MixLog, Upgrade, RecipeReport, SystemReport, Compare };

// The window with a unit on its line, a backup folder, and a flash loader for the upgrade.
struct LockBench : WindowBench
{
    explicit LockBench(Job job) : flash(clock)
    {
        if (job == Job::Upgrade) {
            port.setPeer(&flash);
        } else {
            port.setPeer(&unit);
        }
        QVERIFY(startUp());
        window.backupRestoreJobs->folders().setPath(folder.path());
        window.backupRestoreJobs->recipeSelection(); // the selection dialog exists throughout
    }

    // Every control that starts a job or touches the port, with its name.
    QList<std::pair<QString, bool>> jobControls()
    {
        QList<std::pair<QString, bool>> controls{
            {"Back-Up", window.backupRestore->CmdBackUp->isEnabled()},
            {"Restore", window.backupRestore->CmdRestore->isEnabled()},
            {"selection OK", window.backupRestoreJobs->recipeSelection()->okButton->isEnabled()},
            {"Upgrade", window.firmwareUpgrade->CmdUpgrade->isEnabled()},
            {"Download", window.mixLog->CmdMixLog->isEnabled()},
            {"recipe Re-Format", window.formatFiles->recipeReportButton->isEnabled()},
            {"system Re-Format", window.formatFiles->systemReportButton->isEnabled()},
            {"Compare with Backup", window.compareJobs->compareAction->isEnabled()}};
        for (QAction* entry : window.MnuCom) {
            controls.append({entry->text(), entry->isEnabled()});
        }
        return controls;
    }

    // Starts the job as the user does: the click returns at once, the job runs on the
    // session's thread.
    void click(Job job)
    {
        clicking = true;
        clickJob(job);
        clicking = false;
    }
    // Starts the job and waits for its end.
    void start(Job job)
    {
        click(job);
        QVERIFY(settle());
    }
    void clickJob(Job job)
    {
        switch (job) {
        case Job::Backup:
            window.backupRestore->CmdBackUp->click();
            window.backupRestoreJobs->recipeSelection()->okButton->click();
            break;
        case Job::Restore:
            window.backupRestore->CmdRestore->click();
            break;
        case Job::MixLog:
            window.mixLog->CmdMixLog->click();
            break;
        case Job::Upgrade:
            window.firmwareUpgrade->CmdUpgrade->click();
            break;
        case Job::RecipeReport:
            window.formatFiles->recipeReportButton->click();
            break;
        case Job::SystemReport:
            window.formatFiles->systemReportButton->click();
            break;
        case Job::Compare:
            window.compareJobs->compareAction->trigger();
            break;
        }
    }

    bool clicking = false; // inside the handler of the click that starts a job
    SimPeer unit{zsim::UnitState::makeDefault(true, 2)};
    FlashPeer flash;
    ImageFiles images;
};

} // namespace

class TestOneJobAtATime : public QObject
{
    Q_OBJECT
private slots:
    void controlsOffWhileAJobRuns_data();
    void controlsOffWhileAJobRuns();
    void downloadDuringABackupStartsNothing();
    void fullBackupWithABusyRecipeRunFails();
    void closingMidBackupKeepsWhatWasRead();
};

void TestOneJobAtATime::controlsOffWhileAJobRuns_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<bool>("fails"); // the job fails, or its dialog is closed

    for (const auto& [name, job] : {std::pair{"backup", Job::Backup},
                                    {"restore", Job::Restore},
                                    {"mix log", Job::MixLog},
                                    {"upgrade", Job::Upgrade},
                                    {"recipe report", Job::RecipeReport},
                                    {"system report", Job::SystemReport},
                                    {"compare", Job::Compare}}) {
        QTest::addRow("%s", name) << job << false;
        QTest::addRow("%s, failed", name) << job << true;
    }
}

void TestOneJobAtATime::controlsOffWhileAJobRuns()
{
    QFETCH(Job, job);
    QFETCH(bool, fails);

    LockBench b(job);
    const QList<std::pair<QString, bool>> before = b.jobControls();
    for (const auto& [name, enabled] : before) {
        QVERIFY2(enabled, qPrintable(name));
    }

    // What each job needs to succeed; without it, it fails, or its dialog is closed.
    const QByteArray recipes = "Zelto-Control V 5.10 \r\nRecipe No.\tFirst Mix Time\t\r\n@\r\n"
                               "1\t30\r\n";
    const QByteArray system = "Zelto-Control V 5.10 \r\nWater mode\t\r\n@\r\n2\t\r\n";
    switch (job) {
    case Job::Backup:
        b.unit.unit().faults().silent = fails;
        break;
    case Job::Restore:
    case Job::Compare:
        writeFile(backupFilePath(b.folder.path(), RecipeFileName), recipes);
        writeFile(backupFilePath(b.folder.path(), SystemFileName), system);
        b.unit.unit().faults().silent = fails;
        break;
    case Job::MixLog:
        b.prompts.saveAnswers = {fails ? QString() : b.filePath("log.txt")};
        break;
    case Job::Upgrade:
        b.prompts.openAnswers = {
            fails ? QString()
                  : b.images.write("image.bin", workingImage(128 * 3, "Zelto-Control V 6.00"))};
        break;
    case Job::RecipeReport:
    case Job::SystemReport:
        writeFile(b.filePath("in.ZC5"), job == Job::RecipeReport ? recipes : system);
        b.prompts.openAnswers = {b.filePath("in.ZC5")};
        b.prompts.saveAnswers = {fails ? QString() : b.filePath("report.txt")};
        break;
    }

    // Looked at on the window's thread whenever the job waits or asks something.
    int looks = 0;
    int looksInsideTheClick = 0;
    QStringList onDuringTheJob;
    bool cancelLive = job != Job::Upgrade || fails;
    const auto look = [&] {
        if (!b.window.jobs().running()) {
            return;
        }
        ++looks;
        if (b.clicking) {
            ++looksInsideTheClick; // the job would run inside the handler: a nested loop
        }
        for (const auto& [name, enabled] : b.jobControls()) {
            if (enabled && !onDuringTheJob.contains(name)) {
                onDuringTheJob.append(name);
            }
        }
        const QPushButton* cancel = b.window.firmwareUpgrade->CmdCancel;
        if (cancel->isVisibleTo(b.window.firmwareUpgrade->page)) {
            cancelLive = cancelLive || cancel->isEnabled();
        }
    };
    b.clock.setPumpHook([&] { b.inWindow(look); });
    b.prompts.onAsk = look;

    b.start(job);

    QVERIFY(looks > 0);
    QCOMPARE(looksInsideTheClick, 0);
    // The port is touched on the session's thread only, from its probe at start-up on.
    QVERIFY(b.portThreads.calls > 0);
    QCOMPARE(b.portThreads.offLine.load(), 0);
    QVERIFY2(onDuringTheJob.isEmpty(), qPrintable(onDuringTheJob.join(", ")));
    QVERIFY(cancelLive); // the upgrade's Cancel stays live
    QVERIFY(!b.window.jobs().running());
    QCOMPARE(b.jobControls(), before);
    QVERIFY(b.window.MainTab->isEnabled());
    if (job == Job::Compare) {
        QCOMPARE(b.window.compareJobs->resultDialog() != nullptr, !fails);
    } else {
        QCOMPARE(b.status.text() == "Finished" || b.status.text() == "Completed successfully" ||
                     b.status.text() == "Mix log captured - file closed",
                 !fails);
    }
}

void TestOneJobAtATime::downloadDuringABackupStartsNothing()
{
    LockBench b(Job::Backup);
    int refused = 0;
    b.clock.setPumpHook([&] {
        if (b.status.text() == "Recipe 1" && refused == 0) {
            b.inWindow([&] {
                // The user tries to download the mix log and to start the backup a second time.
                b.window.mixLog->CmdMixLog->click();
                b.window.backupRestoreJobs->recipeSelection()->okButton->click();
                refused += b.window.jobs().run(JobKind::MixLog,
                                               [](JobContext&) {
                                                   return JobOutcome::success(
                                                       "Mix log captured - file closed");
                                               })
                               ? 0
                               : 1;
            });
        }
    });
    b.start(Job::Backup);

    QCOMPARE(refused, 1);
    QCOMPARE(b.status.text(), QStringLiteral("Finished"));
    QVERIFY(!b.unit.unit().linesHeard().contains("*4"));
    // Whole files: every system parameter and both recipes.
    QVERIFY(readFile(backupFilePath(b.folder.path(), SystemFileName)).count('\t') >= 2 * 46);
    QCOMPARE(readFile(backupFilePath(b.folder.path(), RecipeFileName)).count("\r\n"), 3 + 2);
    QVERIFY(b.prompts.fileChoices.isEmpty()); // no save dialog of a download came up
}

void TestOneJobAtATime::fullBackupWithABusyRecipeRunFails()
{
    LockBench b(Job::Backup);
    const QString recipes = backupFilePath(b.folder.path(), RecipeFileName);
    writeFile(recipes, "an earlier backup\r\n");
    b.prompts.confirmAnswers = {true};        // overwrite
    b.unit.unit().faults().busyIdentFrom = 2; // the recipe run's "*3" and all its retries

    QStringList texts;
    QObject::connect(&b.status, &StatusLine::written, &b.window,
                     [&](const QString& text) { texts.append(text); });
    b.start(Job::Backup);

    QVERIFY(texts.contains("Finished")); // the system run
    QCOMPARE(b.status.text(), QStringLiteral("Error - controller busy - Backup cancelled"));
    QCOMPARE(readFile(recipes), QByteArray("an earlier backup\r\n"));
    QVERIFY(!b.window.Timer1->isActive());
}

// Closed while the backup reads the recipes: the job unwinds on its thread, nothing more goes
// out, the earlier pair stays whole, and what was read is kept as an incomplete entry.
void TestOneJobAtATime::closingMidBackupKeepsWhatWasRead()
{
    LockBench b(Job::Backup);
    const QString system = backupFilePath(b.folder.path(), SystemFileName);
    const QString recipes = backupFilePath(b.folder.path(), RecipeFileName);
    const QByteArray earlierSystem = "Zelto-Control V 5.10\r\nWater mode\t\r\n@\r\n2\t\r\n";
    const QByteArray earlierRecipes = "Zelto-Control V 5.10\r\nRecipe No.\t\r\n@\r\n1\t5\r\n";
    writeFile(system, earlierSystem);
    writeFile(recipes, earlierRecipes);
    b.prompts.confirmAnswers = {true}; // overwrite

    qsizetype heardAtClose = -1;
    b.clock.setPumpHook([&] {
        if (heardAtClose < 0 && b.status.text() == "Recipe 1") {
            heardAtClose = b.unit.unit().linesHeard().size();
            // Posted: the close waits for this thread's job to end.
            QMetaObject::invokeMethod(&b.window, [&] { b.window.close(); });
            while (!b.session.clock().shuttingDown()) {
                QThread::yieldCurrentThread();
            }
        }
    });
    b.click(Job::Backup);
    QVERIFY(waitUntil([&] { return b.session.isShutDown(); }, 30000));

    QVERIFY(heardAtClose > 0);
    // At most the command in flight went out after the close.
    QVERIFY(b.unit.unit().linesHeard().size() <= heardAtClose + 1);
    QCOMPARE(readFile(system), earlierSystem);
    QCOMPARE(readFile(recipes), earlierRecipes);
    const QList<HistoryEntry> entries = readHistory(b.folder.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, HistoryKind::Incomplete);
    // The whole system run, and the recipe file as far as it got.
    QVERIFY(entries.first().files.contains("System.ZC5"));
    QVERIFY(readFile(entries.first().path + "/System.ZC5").count('\t') >= 2 * 46);
    QVERIFY(!b.port.isOpen());
}

QTEST_MAIN(TestOneJobAtATime)
#include "tst_onejobatatime.moc"
