// How a job ends, by its failure kind, through the window's line session and through zcv's, on
// the virtual clock: the same job gives the same kind and text on both, and what each front end
// adds (zcv's exit status and hint, the window's message box) follows the kind.

#include "BufferConsole.h"
#include "CliSession.h"
#include "ExitStatus.h"
#include "SimPeer.h"
#include "TestFiles.h"
#include "WindowBench.h"

#include "backup/BackupFolderLock.h"
#include "backup/BackupJob.h"
#include "backup/RestoreRuns.h"
#include "mixlog/MixLogJob.h"
#include "reports/ReportJob.h"

#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace zcv;
using namespace zcv::test;

namespace {

// One job in one world: the unit on the far end, its faults, the files in the job's folder.
struct JobCase
{
    zsim::UnitState unit = zsim::UnitState::makeDefault(true, 2);
    // Done once the port is open, just before the job: faults, files, a closed port.
    std::function<void(SimPeer&, FakeSerialPort&, VirtualClock&, const QString& dir)> arrange =
        [](SimPeer&, FakeSerialPort&, VirtualClock&, const QString&) {};
    std::function<JobOutcome(JobContext&, const QString& dir)> job;
};

// What each side saw of the job.
struct Seen
{
    std::optional<JobOutcome> outcome;
    QString status;       // the status line at the end (window)
    int exitStatus = -1;  // zcv
    QString errors;       // zcv's standard error
    QStringList messages; // the window's message boxes
};

Seen throughZcv(const JobCase& c)
{
    QTemporaryDir dir;
    VirtualClock clock;
    FakeSerialPort port(clock);
    SimPeer peer(c.unit);
    port.setPeer(&peer);
    BufferConsole io;
    cli::CliEnvironment env{
        io.console, dir.filePath("config.ini"), {}, test::portOnLine(port), &clock};
    cli::CliSession session(env);
    Seen seen;
    if (!session.openPort({0, "/dev/ttyZCV"})) {
        return seen;
    }
    c.arrange(peer, port, clock, dir.path());
    seen.outcome = session.run([&](JobContext& ctx) { return c.job(ctx, dir.path()); });
    seen.exitStatus = session.finish(*seen.outcome);
    seen.errors = io.errors();
    return seen;
}

Seen throughTheWindow(const JobCase& c)
{
    WindowBench bench;
    QTemporaryDir dir;
    SimPeer peer(c.unit);
    bench.port.setPeer(&peer);
    if (!bench.startUp()) {
        return {};
    }
    bench.prompts.messages.clear();
    c.arrange(peer, bench.port, bench.clock, dir.path());
    Seen seen;
    const std::optional<JobOutcome> outcome =
        bench.runJob(gui::JobKind::Backup, [&](JobContext& ctx) { return c.job(ctx, dir.path()); });
    seen.outcome = outcome;
    seen.status = bench.status.text();
    seen.messages = bench.prompts.messages;
    return seen;
}

JobOutcome backUpRecipe1(JobContext& ctx, const QString& dir)
{
    return runBackup(ctx, {dir, true, [](int r) { return r == 1; }, 1});
}

JobOutcome restoreRecipes(JobContext& ctx, const QString& dir)
{
    return runRestore(ctx, dir, true);
}

const QString NoAnswerHint = QStringLiteral(
    "The controller did not answer. Check the cable and the serial adapter, and that the "
    "controller shows its Start page.");

} // namespace

Q_DECLARE_METATYPE(JobCase)
Q_DECLARE_METATYPE(std::optional<FailureKind>)

class TestFailureKinds : public QObject
{
    Q_OBJECT
private slots:
    void sameKindAndTextThroughBothFrontEnds_data();
    void sameKindAndTextThroughBothFrontEnds();
};

void TestFailureKinds::sameKindAndTextThroughBothFrontEnds_data()
{
    QTest::addColumn<JobCase>("job");
    QTest::addColumn<std::optional<FailureKind>>("kind"); // nothing: the job succeeds
    QTest::addColumn<QString>("text");

    const QString noResponse = QStringLiteral("Error - no response - Backup cancelled");
    JobCase c;
    c.job = backUpRecipe1;
    QTest::newRow("none") << c << std::optional<FailureKind>() << "Finished";

    c.arrange = [](SimPeer& peer, FakeSerialPort&, VirtualClock&, const QString&) {
        peer.unit().faults().silent = true;
    };
    QTest::newRow("no answer") << c << std::optional(FailureKind::NoAnswer) << noResponse;

    c.arrange = [](SimPeer& peer, FakeSerialPort&, VirtualClock&, const QString&) {
        peer.unit().faults().at.append({'R', 1, 4, zsim::CommandFault::Busy});
    };
    QTest::newRow("refused") << c << std::optional(FailureKind::Refused)
                             << "Error - recipe 1 parameter 4 - Backup cancelled";

    c.arrange = [](SimPeer& peer, FakeSerialPort&, VirtualClock&, const QString&) {
        peer.unit().faults().noTerminator = true;
    };
    QTest::newRow("bad reply") << c << std::optional(FailureKind::BadReply) << noResponse;

    // The port takes nothing: an adapter pulled out after the port opened.
    c.arrange = [](SimPeer&, FakeSerialPort& port, VirtualClock&, const QString&) {
        port.setWriteFailure(true);
    };
    QTest::newRow("port failed") << c << std::optional(FailureKind::PortFailed) << noResponse;

    c.arrange = [](SimPeer&, FakeSerialPort&, VirtualClock& clock, const QString&) {
        clock.setPumpHook([&clock] { clock.requestShutdown(); });
    };
    QTest::newRow("interrupted") << c << std::optional(FailureKind::Interrupted) << QString();

    c.arrange = [](SimPeer&, FakeSerialPort&, VirtualClock&, const QString&) {};
    c.job = [](JobContext& ctx, const QString& dir) {
        return backUpRecipe1(ctx, dir + "/no/such/folder");
    };
    QTest::newRow("disk write") << c << std::optional(FailureKind::DiskWrite)
                                << "Invalid directory name - please check";

    // Another program writes the folder: it holds the folder's lock while the job runs.
    c.job = [](JobContext& ctx, const QString& dir) {
        QLockFile other(QDir(dir).filePath(QLatin1String(FolderLockFileName)));
        if (!other.tryLock(0)) {
            qFatal("the folder could not be locked for the test");
        }
        return backUpRecipe1(ctx, dir);
    };
    QTest::newRow("in use") << c << std::optional(FailureKind::InUse)
                            << QStringLiteral("Error - folder in use by %1 (process %2 on %3) - "
                                              "Backup cancelled")
                                   .arg(QCoreApplication::applicationName())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QSysInfo::machineHostName());

    c.job = restoreRecipes;
    QTest::newRow("bad file") << c << std::optional(FailureKind::BadFile)
                              << "Backup File not found - please check directory";

    c.unit = zsim::UnitState::makeDefault(false, 2);
    c.arrange = [](SimPeer&, FakeSerialPort&, VirtualClock&, const QString& dir) {
        writeFile(dir + "/Recipes.ZC5", "Zelto-Control V 5.10\r\nRecipe No.\t\r\n@\r\n1\t5\r\n");
    };
    QTest::newRow("wrong unit") << c << std::optional(FailureKind::WrongUnit)
                                << "Please Upgrade ZC05 Unit";

    // No file chosen: the file dialog was cancelled (zcv was given no file), whatever the job.
    c.arrange = [](SimPeer&, FakeSerialPort&, VirtualClock&, const QString&) {};
    c.job = [](JobContext& ctx, const QString&) { return runRecipeReport(ctx); };
    QTest::newRow("cancelled report") << c << std::optional(FailureKind::Cancelled) << QString();
    c.job = [](JobContext& ctx, const QString&) { return downloadMixLog(ctx).outcome(); };
    QTest::newRow("cancelled mix log")
        << c << std::optional(FailureKind::Cancelled) << "Invalid filename - download aborted";
}

void TestFailureKinds::sameKindAndTextThroughBothFrontEnds()
{
    QFETCH(JobCase, job);
    QFETCH(std::optional<FailureKind>, kind);
    QFETCH(QString, text);

    const Seen zcv = throughZcv(job);
    const Seen window = throughTheWindow(job);
    for (const Seen* seen : {&zcv, &window}) {
        QVERIFY(seen->outcome);
        QCOMPARE(seen->outcome->kind(), kind);
        QCOMPARE(seen->outcome->text(), text);
        QCOMPARE(seen->outcome->succeeded(), !kind);
    }

    QCOMPARE(zcv.exitStatus, int(kind ? cli::ExitJobFailed : cli::ExitSuccess));
    const QString zcvHint =
        QStringLiteral("zcv: the controller did not answer. Check the cable and "
                       "the serial adapter, and that the controller shows its "
                       "Start page.\n");
    QCOMPARE(zcv.errors.endsWith(zcvHint), kind == FailureKind::NoAnswer);
    QCOMPARE(zcv.errors.count(zcvHint), kind == FailureKind::NoAnswer ? 1 : 0);

    // The window: the hint in a message box, and the status line keeps the job's text.
    QCOMPARE(window.messages,
             kind == FailureKind::NoAnswer ? QStringList{NoAnswerHint} : QStringList());
    if (!text.isEmpty()) {
        QCOMPARE(window.status, text);
    }
}

QTEST_MAIN(TestFailureKinds)
#include "tst_failurekinds.moc"
