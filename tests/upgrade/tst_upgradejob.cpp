// The upgrade run against the simulator's boot loader in process, on the virtual clock: the
// operator's steps, the flash commands, the page during the run, the status texts, Cancel and
// the check that the unit comes back with the new version.

#include "FlashPeer.h"
#include "ImageFiles.h"
#include "TestBench.h"

#include "upgrade/UpgradeJob.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

// Both the text put into the image and the one expected from the unit after its restart.
const QByteArray Version = "Zelto-Control V 6.02";

// Restated so that a changed text shows up here.
const QString OperatorBox = QStringLiteral(
    "Power down the Zelto-Control V, then re-apply power with the tick button pressed.\r"
    "The screen will display the message: 'Waiting for Host'\r"
    "The Zelto-Control V is now in upgrade mode.\r"
    "\r"
    "Upgrade will take 10 minutes.  Ensure supply power is stable.\r"
    "Switch off any PC power saving features including screen savers.\r"
    "\r"
    "Press OK to continue.");
const QString NotFound = QStringLiteral("ERROR: Zelto-Control V not found...Check connection, "
                                        "re-power Zelto-Control V with tick pressed and try "
                                        "again.");
const QString Updating =
    QStringLiteral("Updating FLASH ...\r\nThis may take several minutes...please wait...");
const QString Completed = QStringLiteral("Completed successfully");
const QString RebootFailed = QStringLiteral("ERROR: Reboot failed - check function of unit");

// Takes the kind before the record so that the record can be left out; the struct itself wants
// step, record, kind.
zsim::FlashFault fault(zsim::FlashFault::Step step, zsim::FlashFault::Kind kind, int record = 0)
{
    return {step, record, kind};
}

// A whole run: the bench, the loader on the far end and an image file of `length` bytes.
struct UpgradeRun
{
    // The peer is built from the bench's clock, so the bench must stay declared before it.
    explicit UpgradeRun(qsizetype length = 300, zsim::FlashOptions options = fastBoot())
        : peer(bench.clock, std::move(options)), working(workingImage(length, Version))
    {
        // The port is given a pointer to the peer, so a run has to stay where it was built and
        // must not be copied or moved.
        bench.port.setPeer(&peer);
        // Queues the file as the answer to the open dialog. A test that wants another file, or a
        // cancelled dialog, clears this list first.
        bench.prompts.openAnswers.append(files.write(QStringLiteral("upgrade.bin"), working));
    }

    static zsim::FlashOptions fastBoot()
    {
        zsim::FlashOptions options;
        options.bootMs = 1000; // up before the first identification request
        return options;
    }

    // Must come before any check that looks at the outcome, which is empty until then.
    void run() { outcome = runUpgrade(bench.context); }

    // The flash commands the loader took, as text up to their first comma.
    QStringList commandHeads()
    {
        QStringList heads;
        for (const QByteArray& c : peer.loader().commandsHeard()) {
            // "Pw00001,..." becomes "Pw00001"; a command without a comma, such as "P?", stays
            // whole.
            const qsizetype comma = c.indexOf(',');
            heads.append(QString::fromLatin1(comma < 0 ? c : c.left(comma)));
        }
        return heads;
    }
    int identRequests() const { return int(bench.port.written().count("*3\r")); }
    QString status() const { return bench.status.text(); }
    // One entry for each opening in order, so reopening at the same speed shows as a repeat.
    QList<qint32> baudRates() const
    {
        QList<qint32> rates;
        for (const PortSettings& s : bench.port.opens()) {
            rates.append(s.baudRate());
        }
        return rates;
    }

    TestBench bench;
    FlashPeer peer;
    ImageFiles files;
    QByteArray working;
    std::optional<JobOutcome> outcome; // once it has run
};

// What must hold after a run, whether it succeeded or failed. It needs a finished run() and a port
// that could be opened again.
void verifyStandingPortAndPage(const UpgradeRun& r)
{
    const PortSettings last = r.bench.port.opens().last();
    QCOMPARE(last.lineSettings, QStringLiteral("9600,N,8,1"));
    QVERIFY(last.textMode);
    QCOMPARE(last.inputLength, qint16(1));
    QCOMPARE(last.inputBufferSize, qint16(1024));
    QVERIFY(r.bench.port.isOpen());
    // A flash part that started has ended, so that the window shows its page as before.
    const QStringList& events = r.bench.events.log;
    // An empty log is allowed, as a run may end before the flash part. Otherwise the start must
    // come first and the end last.
    QCOMPARE(events.isEmpty() || events.first().startsWith("flash started"), true);
    QCOMPARE(events.isEmpty() || events.last() == "flash ended", true);
    // The outcome carries the run's last word.
    QCOMPARE(r.outcome->text(), r.status());
    // Works both ways: success goes with this one text, and any other last status must be a
    // failure.
    QCOMPARE(r.outcome->succeeded(), r.status() == Completed);
}

} // namespace

// Each test builds one UpgradeRun, sets the answers, faults or hooks it needs, calls run() once
// and then reads the records kept by the bench and the loader.
class TestUpgradeJob : public QObject
{
    Q_OBJECT
private slots:
    void threeRecordImage();
    void runEndsBeforeTheFlashPart_data();
    void runEndsBeforeTheFlashPart();
    void flashPartFails_data();
    void flashPartFails();
    void cancelDuringRecordFive();
    void cancelWithARefusedRecordShowsCancelled();
    void identificationAfterTheUpdate_data();
    void identificationAfterTheUpdate();
    void identificationWhenThePortWillNotReopen();
    void progressTexts_data();
    void progressTexts();
};

void TestUpgradeJob::threeRecordImage()
{
    // 300 bytes make two full records of 128 and one of 44, which is padded with 384 - 300 = 84
    // bytes of 7F.
    UpgradeRun r(300);
    r.run();

    QCOMPARE(r.bench.prompts.fileChoices.size(), 1);
    QCOMPARE(r.bench.prompts.fileChoices[0].filterDescription,
             QStringLiteral("Software upgrades (*.bin)"));
    QCOMPARE(r.bench.prompts.messages, QStringList{OperatorBox});

    QCOMPARE(r.commandHeads(),
             (QStringList{"P?", "Pt?", "Pe", "Pw00000", "Pw00001", "Pw00002", "Pu"}));
    const QList<QByteArray>& commands = r.peer.loader().commandsHeard();
    // "Pw00000," is 8 bytes and the record 128.
    QCOMPARE(commands[3].size(), 136);
    // mid(8) removes the head "Pw00002,", leaving the last 44 bytes of the file and the padding.
    QCOMPARE(commands[5].mid(8), r.working.mid(256) + QByteArray(84, '\x7F'));
    QCOMPARE(r.peer.loader().image(), r.working + QByteArray(84, '\x7F'));

    // The percentage counts the records written before the one being sent, so three records show
    // 0, 33 and 67 and the line goes on to the update text without a 100.
    QCOMPARE(r.bench.statusLog,
             (QStringList{"", "Erasing FLASH ...", "FLASH Erased!",
                          "Programming...please wait...0%", "Programming...please wait...33%",
                          "Programming...please wait...67%", Updating, Completed}));
    QCOMPARE(r.identRequests(), 1);
    // Only the flash part runs at 19200; the port is back at 9600 afterwards.
    QCOMPARE(r.baudRates(), (QList<qint32>{9600, 19200, 9600, 9600}));

    // Cancel is taken away before the flash part is reported as ended.
    QCOMPARE(r.bench.events.log, (QStringList{"flash started " + r.files.path("upgrade.bin") + " " +
                                                  QString::fromLatin1(Version),
                                              "cancel withdrawn", "flash ended"}));
    // The records as progress: 3 of 3, then the wait for the restart.
    QCOMPARE(r.bench.events.reports.first(), JobProgress("Programming", 0, 3));
    QVERIFY(r.bench.events.reports.contains(JobProgress("Programming", 3, 3)));
    QCOMPARE(r.bench.events.reports.last().stage, QStringLiteral("Waiting for the restart"));
    verifyStandingPortAndPage(r);
}

void TestUpgradeJob::runEndsBeforeTheFlashPart_data()
{
    QTest::addColumn<QString>("image"); // "": dialog cancelled, "none": no signature
    QTest::addColumn<QList<zsim::FlashFault>>("faults");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("commands");
    // The least virtual time the run must take, which shows that a silent unit is really waited
    // for.
    QTest::addColumn<qint64>("minMs");
    QTest::addColumn<FailureKind>("kind");

    using F = zsim::FlashFault;
    using K = FailureKind;
    QTest::newRow("dialog cancelled")
        << "" << QList<F>() << "Invalid Filename" << QStringList() << qint64(0) << K::Cancelled;
    QTest::newRow("no signature") << "none" << QList<F>()
                                  << "ERROR: Binary file not recognised as valid" << QStringList()
                                  << qint64(0) << K::BadFile;
    // Silence is waited out for 5000 ms and reported as NoAnswer. The two rows after it show the
    // same text but are BadReply, since something did come back.
    QTest::newRow("no Hello") << "good" << QList<F>{fault(F::Hello, F::Silent)} << NotFound
                              << QStringList{"P?"} << qint64(5000) << K::NoAnswer;
    QTest::newRow("another word than Hello")
        << "good" << QList<F>{fault(F::Hello, F::Wrong)} << NotFound << QStringList{"P?"}
        << qint64(0) << K::BadReply;
    QTest::newRow("Hello with a bad check")
        << "good" << QList<F>{fault(F::Hello, F::BadCheck)} << NotFound << QStringList{"P?"}
        << qint64(0) << K::BadReply;
    QTest::newRow("another flash type")
        << "good" << QList<F>{fault(F::Type, F::Wrong)} << "ERROR: Flash unknown"
        << QStringList{"P?", "Pt?"} << qint64(0) << K::FlashFailed;
    // The flash type gets only 400 ms, and silence ends the run in the same way as a wrong type.
    QTest::newRow("no flash type within 400 ms")
        << "good" << QList<F>{fault(F::Type, F::Silent)} << "ERROR: Flash unknown"
        << QStringList{"P?", "Pt?"} << qint64(400) << K::FlashFailed;
}

void TestUpgradeJob::runEndsBeforeTheFlashPart()
{
    QFETCH(QString, image);
    QFETCH(QList<zsim::FlashFault>, faults);
    QFETCH(QString, status);
    QFETCH(QStringList, commands);
    QFETCH(qint64, minMs);
    QFETCH(FailureKind, kind);

    // The default boot time will do, since none of these runs gets as far as "Pu".
    zsim::FlashOptions options;
    options.faults = faults;
    UpgradeRun r(300, options);
    // The constructor has already queued a good file. With the list left empty the dialog counts
    // as cancelled.
    r.bench.prompts.openAnswers.clear();
    if (image == "none") {
        r.bench.prompts.openAnswers.append(
            r.files.write(QStringLiteral("other.bin"), QByteArray(300, 'x')));
    } else if (!image.isEmpty()) {
        r.bench.prompts.openAnswers.append(r.files.write(QStringLiteral("good.bin"), r.working));
    }
    const qint64 start = r.bench.clock.nowMs();
    r.run();

    QCOMPARE(r.status(), status);
    QCOMPARE(r.outcome->kind(), kind);
    // The final text is also the only one, as nothing is written to the line before the flash part
    // begins.
    QCOMPARE(r.bench.statusLog, QStringList{status});
    QCOMPARE(r.commandHeads(), commands);
    QVERIFY(r.bench.clock.nowMs() - start >= minMs);
    // The operator is asked only once the image is good.
    QCOMPARE(r.bench.prompts.messages.size(), commands.isEmpty() ? 0 : 1);
    // The page was never touched; the port is back at 9600 baud.
    QVERIFY(r.bench.events.log.isEmpty());
    QCOMPARE(r.baudRates().last(), 9600);
    QCOMPARE(r.baudRates().contains(19200), !commands.isEmpty());
    verifyStandingPortAndPage(r);
}

void TestUpgradeJob::flashPartFails_data()
{
    QTest::addColumn<QList<zsim::FlashFault>>("faults");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("commands");

    using F = zsim::FlashFault;
    // Each run here gets past "P?" and "Pt?", so the lists below differ only in how far it goes
    // after the erase.
    const QStringList start{"P?", "Pt?", "Pe"};
    QTest::newRow("erase refused")
        << QList<F>{fault(F::Erase, F::Wrong)} << "ERROR: Flash erase fail" << start;
    QTest::newRow("erase unanswered")
        << QList<F>{fault(F::Erase, F::Silent)} << "ERROR: Flash erase fail" << start;
    // Record numbers start at 0, so the second record is 1. The third must not be sent after the
    // refusal.
    QTest::newRow("second record refused")
        << QList<F>{fault(F::Record, F::Wrong, 1)} << "ERROR: Flash download fail"
        << start + QStringList{"Pw00000", "Pw00001"};
    // The loader's text still accepts the record, but a reply with a wrong check does not count as
    // consent.
    QTest::newRow("second record answered with a bad check")
        << QList<F>{fault(F::Record, F::BadCheck, 1)} << "ERROR: Flash download fail"
        << start + QStringList{"Pw00000", "Pw00001"};
    // After "Pu" the unit has to stay silent. A packet means that the update did not start, and a
    // damaged one, as in the next row, is taken the same way.
    QTest::newRow("a good packet after Pu")
        << QList<F>{fault(F::Update, F::Wrong)} << "ERROR: Flash update fail"
        << start + QStringList{"Pw00000", "Pw00001", "Pw00002", "Pu"};
    QTest::newRow("a damaged packet after Pu")
        << QList<F>{fault(F::Update, F::BadCheck)} << "ERROR: Flash update fail"
        << start + QStringList{"Pw00000", "Pw00001", "Pw00002", "Pu"};
}

void TestUpgradeJob::flashPartFails()
{
    QFETCH(QList<zsim::FlashFault>, faults);
    QFETCH(QString, status);
    QFETCH(QStringList, commands);

    zsim::FlashOptions options = UpgradeRun::fastBoot();
    options.faults = faults;
    UpgradeRun r(300, options);
    r.run();

    QCOMPARE(r.status(), status);
    QCOMPARE(r.outcome->kind(), FailureKind::FlashFailed);
    QCOMPARE(r.commandHeads(), commands);
    // The unit is asked for its version only after an update that went through.
    QCOMPARE(r.identRequests(), 0);
    QCOMPARE(r.baudRates(), (QList<qint32>{9600, 19200, 9600, 9600}));
    // Thirteen characters are the bare event name without the path and version behind it. The page
    // was taken over here, unlike in the runs that end earlier.
    QCOMPARE(r.bench.events.log.first().left(13), QStringLiteral("flash started"));
    verifyStandingPortAndPage(r);
}

void TestUpgradeJob::cancelDuringRecordFive()
{
    // Ten full records, so each one is worth ten percent.
    UpgradeRun r(10 * 128);
    bool cancelShownWhenPressed = false;
    // The hook runs while the job waits on the virtual clock, which lets the test press Cancel in
    // the middle of the run without a second thread.
    r.bench.clock.setPumpHook([&] {
        const QList<QByteArray>& heard = r.peer.loader().commandsHeard();
        // Acts once, at the first pump after the loader has heard record 5, whose answer the job
        // is still to take.
        if (!r.bench.cancelRequested && !heard.isEmpty() && heard.last().startsWith("Pw00005")) {
            cancelShownWhenPressed = r.bench.events.log.size() == 1; // "flash started" only
            r.bench.cancelRequested = true;
        }
    });
    r.run();

    QVERIFY(cancelShownWhenPressed);
    // The record on its way is finished, and neither record 6 nor "Pu" follows it.
    QCOMPARE(r.commandHeads().last(), QStringLiteral("Pw00005"));
    // Records 0 to 5 make six.
    QCOMPARE(r.peer.loader().recordsStored(), 6);
    // 5 of 10 were written when record 5 was sent, hence 50%.
    QCOMPARE(r.bench.statusLog.mid(r.bench.statusLog.size() - 2),
             (QStringList{"Programming...please wait...50%", "Upgrade Cancelled"}));
    // No update was sent, so there is nothing to identify.
    QCOMPARE(r.identRequests(), 0);
    QCOMPARE(r.status(), QStringLiteral("Upgrade Cancelled"));
    QCOMPARE(r.outcome->kind(), FailureKind::Cancelled);
    verifyStandingPortAndPage(r);
}

// The refusal and the Cancel fall on the same record. Both texts are written, and the cancellation
// must come last because the outcome carries the last word.
void TestUpgradeJob::cancelWithARefusedRecordShowsCancelled()
{
    zsim::FlashOptions options = UpgradeRun::fastBoot();
    options.faults.append(fault(zsim::FlashFault::Record, zsim::FlashFault::Wrong, 2));
    UpgradeRun r(10 * 128, options);
    r.bench.clock.setPumpHook([&] {
        const QList<QByteArray>& heard = r.peer.loader().commandsHeard();
        // Needs no guard against repeats, since setting the flag again changes nothing.
        if (!heard.isEmpty() && heard.last().startsWith("Pw00002")) {
            r.bench.cancelRequested = true;
        }
    });
    r.run();

    QCOMPARE(r.bench.statusLog.mid(r.bench.statusLog.size() - 2),
             (QStringList{"ERROR: Flash download fail", "Upgrade Cancelled"}));
    QCOMPARE(r.identRequests(), 0);
    verifyStandingPortAndPage(r);
}

void TestUpgradeJob::identificationAfterTheUpdate_data()
{
    QTest::addColumn<qint64>("bootMs");
    QTest::addColumn<QByteArray>("rebootIdent"); // empty: the image's version
    QTest::addColumn<QString>("status");
    // Bounds instead of an exact number, so that the test does not depend on how the requests fall
    // against the boot.
    QTest::addColumn<int>("minRequests");
    QTest::addColumn<int>("maxRequests");
    QTest::addColumn<qint64>("minCheckMs");

    // "Pu" waits 5000 ms for the silence, so a unit that boots in less answers the first "*3".
    QTest::newRow("up at the first request")
        << qint64(1000) << QByteArray() << Completed << 1 << 1 << qint64(2000);
    // A reply that begins with the version is enough; what follows it is ignored.
    QTest::newRow("reply goes on after the version")
        << qint64(1000) << Version + " 2026-01-07" << Completed << 1 << 1 << qint64(2000);
    // About 6000 of the 11000 ms remain when the silence after "Pu" is over, so the first request
    // goes unanswered and a later one succeeds.
    QTest::newRow("silent while it boots, then up")
        << qint64(11000) << QByteArray() << Completed << 2 << 4 << qint64(4000);
    // The boot time is far beyond the check, which gives up after 120000 ms. 50 to 61 requests in
    // that time is about one every two seconds.
    QTest::newRow("never comes back")
        << qint64(10'000'000) << QByteArray() << RebootFailed << 50 << 61 << qint64(120000);
    // A wrong version does not end the check early: the unit is asked for the whole time, as if it
    // had been silent.
    QTest::newRow("another version") << qint64(1000) << QByteArray("Zelto-Control V 5.10")
                                     << RebootFailed << 50 << 61 << qint64(120000);
    // Only the last character is missing. The reply must contain the whole version, so a match on
    // the reply's own length would be wrong.
    QTest::newRow("reply shorter than the version")
        << qint64(1000) << QByteArray("Zelto-Control V 6.0") << RebootFailed << 50 << 61
        << qint64(120000);
}

void TestUpgradeJob::identificationAfterTheUpdate()
{
    QFETCH(qint64, bootMs);
    QFETCH(QByteArray, rebootIdent);
    QFETCH(QString, status);
    QFETCH(int, minRequests);
    QFETCH(int, maxRequests);
    QFETCH(qint64, minCheckMs);

    zsim::FlashOptions options;
    options.bootMs = bootMs;
    options.rebootIdent = rebootIdent;
    UpgradeRun r(300, options);
    qint64 checkStart = -1;
    QObject::connect(&r.bench.status, &StatusLine::written, [&](const QString& text) {
        if (text == Updating) {
            // The update text appears when the 5000 ms of silence begin, so the check of the
            // version starts that much later.
            checkStart = r.bench.clock.nowMs() + 5000;
        }
    });
    r.run();

    QCOMPARE(r.status(), status);
    QVERIFY2(r.identRequests() >= minRequests && r.identRequests() <= maxRequests,
             qPrintable(QString::number(r.identRequests())));
    // Still -1 if the update text was not written, and then the time below would mean nothing.
    QVERIFY(checkStart > 0);
    const qint64 checkMs = r.bench.clock.nowMs() - checkStart;
    QVERIFY2(checkMs >= minCheckMs, qPrintable(QString::number(checkMs)));
    // The 120000 ms of asking with some room, so that a check that does not end is caught as well.
    QVERIFY(checkMs < 125000);
    // The update message stays on the line while the unit is asked.
    QCOMPARE(r.bench.statusLog.mid(r.bench.statusLog.size() - 2), (QStringList{Updating, status}));
    // The third opening, after those at 9600 and 19200, is the one that follows the flash part.
    QCOMPARE(r.bench.port.opens()[2].lineSettings, QStringLiteral("9600,N,8,1"));
    verifyStandingPortAndPage(r);
}

void TestUpgradeJob::identificationWhenThePortWillNotReopen()
{
    UpgradeRun r(300);
    // The port fails to reopen at 9600 baud once the flash part is over.
    QObject::connect(&r.bench.status, &StatusLine::written, [&](const QString& text) {
        if (text == Updating) {
            // Set while the port is still open at 19200, so the wait after "Pu" is not disturbed
            // and only the next opening fails.
            r.bench.port.setOpenFailure(QStringLiteral("COM1"), QStringLiteral("gone"));
        }
    });
    r.run();

    QCOMPARE(r.status(), RebootFailed);
    // Without a port no request can be sent, and the run reports this like a unit that did not
    // come back.
    QCOMPARE(r.identRequests(), 0);
    QVERIFY(!r.outcome->succeeded());
    // The page is released even so. The shared check of the port is left out here, because it
    // demands an open one.
    QCOMPARE(r.bench.events.log.last(), QStringLiteral("flash ended"));
}

void TestUpgradeJob::progressTexts_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("first of three") << 0 << 3 << "Programming...please wait...0%";
    QTest::newRow("second of three") << 1 << 3 << "Programming...please wait...33%";
    QTest::newRow("third of three") << 2 << 3 << "Programming...please wait...67%";
    // 1 of 8 is 12.5 and must become 13; rounding halves to the even number would give 12.
    QTest::newRow("exact half up") << 1 << 8 << "Programming...please wait...13%";
    // 511 of 512 is 99.8 percent, so 100% can show while the last record is still to be written.
    QTest::newRow("last of 512") << 511 << 512 << "Programming...please wait...100%";
    QTest::newRow("only record") << 0 << 1 << "Programming...please wait...0%";
}

void TestUpgradeJob::progressTexts()
{
    QFETCH(int, written);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(programmingProgress(written, count), text);
}

QTEST_GUILESS_MAIN(TestUpgradeJob)
#include "tst_upgradejob.moc"
