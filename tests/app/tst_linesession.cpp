// The line session both front ends stand on: the port it makes from an address, one job at a
// time on a thread of its own, what it announces of a job, the questions it relays and the way
// it ends.

#include "CallThere.h"
#include "FakeSerialPort.h"
#include "PortAnswers.h"
#include "PortOnLine.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "VirtualClock.h"

#include "app/LineSession.h"
#include "app/Mailbox.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace zcv;
using namespace zcv::test;

namespace {

// Everything a session needs, on a fake port and a virtual clock. The member order matters: the
// session is built from the port, clock, prompts and run state, so it is declared last, which also
// makes it the first to be destroyed.
struct SessionBench
{
    SessionBench() : port(clock), session(portOnLine(port, &threads), clock, prompts, run)
    {
        // The path lies in the bench's own folder, where no settings file exists until a test
        // writes one. Without one, COM numbers fall back to their default devices.
        run.ConfigPath = folder.filePath("config.ini");
    }

    // Runs the job and waits for its end, as a front end's event loop would.
    template <typename R> std::optional<R> runToEnd(std::function<R(JobContext&)> job)
    {
        // Filled by the done callback. An empty optional returned from here means that the job was
        // refused or that its end did not come within the spy's waiting time, so callers check it
        // before they use the outcome.
        std::optional<R> result;
        if (!session.start<R>(std::move(job), &receiver, [&](const R& r) { result = r; })) {
            return std::nullopt;
        }
        QSignalSpy ended(&session, &LineSession::jobEnded);
        if (!result && !ended.wait()) {
            return std::nullopt;
        }
        QCoreApplication::processEvents(); // done comes right after jobEnded
        return result;
    }

    QTemporaryDir folder;
    VirtualClock clock;
    FakeSerialPort port;
    PortThreads threads;
    ScriptedPrompts prompts;
    RunState run;
    QObject receiver;
    Mailbox frontMail; // runs what the job hands the test's thread
    LineSession session;
};

// A type known only to this test. It travels both as an event and as a job's value, which shows
// that the session carries types it knows nothing about.
struct Answer
{
    int value = 0;
};

} // namespace

class TestLineSession : public QObject
{
    Q_OBJECT
private slots:
    void opensTheAddress_data();
    void opensTheAddress();
    void oneJobAtATimeOnTheLineThread();
    void questionsAreAskedOnTheFrontThread();
    void shutDownEndsAJobThatWaitsOnAQuestion();
    void interruptedJobEndsAsInterrupted();
    void probesRunAtOnceOnLinesOfTheirOwn();
    void shutDownDoesNotWaitForPendingOpens();
};

void TestLineSession::opensTheAddress_data()
{
    QTest::addColumn<PortAddress>("address");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM mapped in [Ports]") << PortAddress::com(3) << "/dev/ttyUSB7";
    // An unmapped COM n falls back to /dev/ttyS(n-1), so COM4 gives /dev/ttyS3.
    QTest::newRow("COM not mapped") << PortAddress::com(4) << "/dev/ttyS3";
    QTest::newRow("device path") << PortAddress::path("/dev/pts/9") << "/dev/pts/9";
}

void TestLineSession::opensTheAddress()
{
    QFETCH(PortAddress, address);
    QFETCH(QString, device);

    SessionBench b;
    writeFile(b.run.ConfigPath, "[Ports]\r\nCOM3=/dev/ttyUSB7\r\n");
    // awaitOpen returns an optional. An empty one is turned into a NoAnswer failure, so a missing
    // answer fails the check instead of being read.
    QVERIFY(awaitOpen(b.session, address).value_or(Failure{FailureKind::NoAnswer, {}}));
    QCOMPARE(b.port.opens().last().device, device);
    QCOMPARE(b.port.opens().last().lineSettings, QStringLiteral("9600,N,8,1"));
    // The address alone resolves to the same device the session opened, given the same settings
    // file.
    QCOMPARE(address.device(b.run.ConfigPath), device);

    // The same address is opened a second time, now with a failure set for its device. The
    // system's words must come through unchanged in the failure's port details.
    b.port.setOpenFailure(device, "no such device");
    const auto failed = awaitOpen(b.session, address);
    QVERIFY(failed && !*failed);
    QCOMPARE(failed->kind(), FailureKind::PortFailed);
    QVERIFY(failed->failure().port);
    QCOMPARE(failed->failure().port->systemText, QStringLiteral("no such device"));
    // Without at least one counted call, a zero in offLine would prove nothing.
    QVERIFY(b.threads.calls > 0);
    QCOMPARE(b.threads.offLine.load(), 0);
}

void TestLineSession::oneJobAtATimeOnTheLineThread()
{
    SessionBench b;
    QVERIFY(awaitOpen(b.session, PortAddress::path("/dev/pts/9"))
                .value_or(Failure{FailureKind::NoAnswer, {}}));
    // Collects signals of three kinds in one list, so that their order relative to each other can
    // be compared, not just their presence.
    QStringList heard;
    connect(&b.session, &LineSession::jobStarted, &b.receiver, [&] { heard << "started"; });
    connect(&b.session, &LineSession::jobEnded, &b.receiver,
            [&](const JobOutcome& o, const QString&) { heard << "ended " + o.text(); });
    connect(&b.session, &LineSession::jobEvent, &b.receiver, [&](const JobEvent& e) {
        // as<T>() gives null when the event holds another type, so the types are tried one after
        // the other.
        if (const JobProgress* p = e.as<JobProgress>()) {
            heard << QStringLiteral("%1 %2").arg(p->stage).arg(p->done);
        } else if (const Answer* a = e.as<Answer>()) {
            heard << QString::number(a->value);
        }
    });

    QThread* jobThread = nullptr;
    // Starts as true, so the check below fails unless the second start was really tried and
    // refused.
    bool secondStarted = true;
    const auto outcome = b.runToEnd<JobResult<Answer>>([&](JobContext& ctx) -> JobResult<Answer> {
        jobThread = QThread::currentThread();
        ctx.events.report(JobProgress{"Recipes", 1, 2});
        ctx.events.report(Answer{6});
        ctx.link.port().write("*3\r");
        // Refused on the window's thread while this one runs.
        callThere(b.frontMail, [&] {
            secondStarted =
                b.session.start([](JobContext&) { return JobOutcome::success("second"); });
        });
        return {JobOutcome::success("Finished"), Answer{7}};
    });
    QVERIFY(outcome && outcome->succeeded());
    // The event carried 6 and the result carries 7, so a mix-up of the two ways would show.
    QCOMPARE(outcome->value()->value, 7);
    QVERIFY(!secondStarted);
    QCOMPARE(jobThread, b.session.lineThread());
    QCOMPARE(jobThread->objectName(), QStringLiteral("zcv-line"));
    QVERIFY(jobThread != QThread::currentThread());
    QCOMPARE(b.threads.offLine.load(), 0);
    QVERIFY(!b.session.running());
    // Both events arrive between the start and the end, in the order they were reported. The
    // refused second job adds neither a "started" nor an "ended".
    QCOMPARE(heard, QStringList({"started", "Recipes 1", "6", "ended Finished"}));

    // The next job starts afresh: a Cancel of the last one is forgotten.
    b.session.requestCancel();
    // Starts as true, so a job that never ran would fail the check as well.
    bool cancelled = true;
    b.runToEnd<JobOutcome>([&](JobContext& ctx) {
        cancelled = ctx.cancelRequested();
        return JobOutcome::success("Finished");
    });
    QVERIFY(!cancelled);
}

void TestLineSession::questionsAreAskedOnTheFrontThread()
{
    SessionBench b;
    QThread* askedOn = nullptr;
    // Runs as a question is put, and notes the thread it is put on.
    b.prompts.onAsk = [&] { askedOn = QThread::currentThread(); };
    b.prompts.confirmAnswers = {true};
    b.prompts.saveAnswers = {"log.txt"};
    const auto outcome = b.runToEnd<JobOutcome>([](JobContext& ctx) {
        const bool ok = ctx.prompts.confirmOkCancel("Overwrite?");
        const QString file = ctx.prompts.chooseSaveFile({});
        return JobOutcome::success(QStringLiteral("%1 %2").arg(ok).arg(file));
    });
    QVERIFY(outcome);
    // The bool is formatted as a number, so "1" stands for OK. Both answers have to travel back to
    // the job's thread to get into this text.
    QCOMPARE(outcome->text(), QStringLiteral("1 log.txt"));
    // The job asks from the line's thread, and the event loop that waits in runToEnd answers here.
    QCOMPARE(askedOn, QThread::currentThread());
    QCOMPARE(b.prompts.questions, QStringList{"Overwrite?"});
}

void TestLineSession::shutDownEndsAJobThatWaitsOnAQuestion()
{
    SessionBench b;
    // The question stays open: the window is closed while it is up.
    b.prompts.onAsk = [&] { b.session.shutDown(); };
    std::optional<bool> answer;
    bool ended = false;
    // Started directly and not through runToEnd, which waits for an end that this job must never
    // announce.
    QVERIFY(b.session.start<JobOutcome>(
        [&](JobContext& ctx) {
            answer = ctx.prompts.confirmOkCancel("Overwrite?");
            ctx.link.WaitMs(100); // the next wait throws
            return JobOutcome::success("not reached");
        },
        &b.receiver, [&](const JobOutcome&) { ended = true; }));
    // This wait runs the event loop, which both puts the job's question and lets the shutdown
    // finish. Only then are the variables written by the job read.
    QVERIFY(QTest::qWaitFor([&] { return b.session.isShutDown(); }));
    QCOMPARE(answer, std::optional(false)); // Cancel
    QVERIFY(!b.session.running());
    QVERIFY(!ended); // nobody is left to hear it
    // Shutting down is final: a session that has been shut down takes no further job.
    QVERIFY(!b.session.start([](JobContext&) { return JobOutcome::success("late"); }));
}

void TestLineSession::interruptedJobEndsAsInterrupted()
{
    SessionBench b;
    const auto outcome = b.runToEnd<JobOutcome>([&](JobContext& ctx) {
        // The interrupt comes from within the job, so it is already pending when the wait begins.
        // WaitMs then leaves the job by an exception, and the return below it is skipped.
        b.session.interrupt(); // Ctrl+C
        ctx.link.WaitMs(1000);
        return JobOutcome::success("not reached");
    });
    // Unlike a shutdown, an interrupt still delivers an outcome to the done callback.
    QVERIFY(outcome && !outcome->succeeded());
    QCOMPARE(outcome->kind(), FailureKind::Interrupted);
    QVERIFY(!b.session.running());
}

void TestLineSession::probesRunAtOnceOnLinesOfTheirOwn()
{
    SessionBench b;
    // COM3 and COM4 name one device, by its link and by itself; it is probed by one line at a
    // time. The nine devices hold their opens, as device servers that never answer.
    const QString device = b.folder.filePath("ttyUSB7");
    writeFile(device, {});
    QFile::link(device, b.folder.filePath("link-to-ttyUSB7"));
    writeFile(b.run.ConfigPath, "[Ports]\r\nCOM3=" + device.toLocal8Bit() + "\r\nCOM4=" +
                                    b.folder.filePath("link-to-ttyUSB7").toLocal8Bit() + "\r\n");
    // Index n - 1 holds the device of COM n. COM3 and COM4 come from the settings file, the other
    // eight are the defaults.
    QStringList devices;
    for (int n = 1; n <= 10; ++n) {
        devices.append(b.session.deviceFor(n));
    }
    b.port.holdOpens(devices);
    // COM10's open is held like the rest and fails once it is let go, so its failure too is
    // answered only after the release.
    b.port.setOpenFailure(devices[9], "no such device");

    QMap<int, Result<void>> answers;
    for (int n = 1; n <= 10; ++n) {
        QVERIFY(b.session.probe(n, &b.receiver,
                                [&answers, n](const Result<void>& r) { answers.insert(n, r); }));
    }
    // Ten ports on nine devices: COM3 and COM4 share one line, which makes nine opens held at once
    // and not ten.
    QVERIFY(QTest::qWaitFor([&] { return b.port.heldOpens() == 9; }));
    QCOMPARE(b.session.probeLines(), 9); // COM4 waits for COM3's line
    // The session's own thread goes on meanwhile.
    bool handled = false;
    // A zero timer fires only if the test's event loop keeps turning while all nine opens are
    // stuck.
    QTimer::singleShot(0, &b.receiver, [&] { handled = true; });
    QVERIFY(QTest::qWaitFor([&] { return handled; }));
    QVERIFY(answers.isEmpty());

    b.port.letHeldOpensGo();
    QVERIFY(QTest::qWaitFor([&] { return answers.size() == 10; }));
    // Had COM3 and COM4 been opened together, this would be ten.
    QCOMPARE(b.port.mostHeldAtOnce(), 9);
    for (int n = 1; n <= 9; ++n) {
        QVERIFY2(answers.value(n, Failure{FailureKind::NoAnswer, {}}).ok(),
                 qPrintable(devices[n - 1]));
    }
    const Result<void> missing = answers.value(10, Result<void>());
    QVERIFY(!missing);
    QCOMPARE(missing.kind(), FailureKind::PortFailed);
    QCOMPARE(missing.failure().port->systemText, QStringLiteral("no such device"));
    // Each probe's port was closed before its answer; the session's own port was never opened.
    QVERIFY(!b.port.isOpen());
    // A line may still be winding up when its answer arrives, so its removal is waited for.
    QVERIFY(QTest::qWaitFor([&] { return b.session.probeLines() == 0; }));
    QCOMPARE(b.threads.offLine.load(), 0);
}

void TestLineSession::shutDownDoesNotWaitForPendingOpens()
{
    SessionBench b;
    // No settings file is written here, so COM1 to COM10 are ten different default devices, and no
    // probe has to wait for another.
    QStringList devices;
    for (int n = 1; n <= 10; ++n) {
        devices.append(b.session.deviceFor(n));
    }
    b.port.holdOpens(devices);
    int answered = 0;
    for (int n = 1; n < 10; ++n) {
        QVERIFY(b.session.probe(n, &b.receiver, [&](const Result<void>&) { ++answered; }));
    }
    // The tenth pending open is the session's own port, beside the nine probes. A shutdown has to
    // end both kinds.
    b.session.setAddress(PortAddress::com(10));
    QVERIFY(b.session.reopen(&b.receiver, [&](const Result<void>&) { ++answered; }));
    QVERIFY(QTest::qWaitFor([&] { return b.port.heldOpens() == 10; }));

    b.session.shutDown(); // the opens end at once, without an answer
    QVERIFY(b.session.isShutDown());
    QCOMPARE(b.port.heldOpens(), 0);
    QCOMPARE(b.session.probeLines(), 0);
    // Gives an answer that might already be queued the chance to arrive, so that the zero below
    // means none was sent.
    QCoreApplication::processEvents();
    QCOMPARE(answered, 0);
    QVERIFY(!b.session.probe(1, &b.receiver, [](const Result<void>&) {}));
}

QTEST_GUILESS_MAIN(TestLineSession)
#include "tst_linesession.moc"
