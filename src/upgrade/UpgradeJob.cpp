#include "UpgradeJob.h"

#include "FlashPackets.h"
#include "UpgradeTexts.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <QDir>
#include <QFileInfo>

namespace zcv {
namespace {

using std::chrono::milliseconds;

// Sends one flash command, which succeeds when its reply is exactly `accepted`. Else it fails
// with failureText: NoAnswer when no packet came at all, BadReply when another one did.
Result<void> exchange(JobContext& ctx, const QByteArray& command, milliseconds wait,
                      const char* accepted, const char* failureText)
{
    SendPacket(ctx.link, commands::FlashAddress, commands::FlashCode, command);
    const PacketReceipt receipt =
        ReceivePacket(ctx.link, ctx.run.DecimalComma, qint16(wait.count()));
    if (receipt.hasText(accepted)) {
        return {};
    }
    return Failure{receipt.timedOut() ? FailureKind::NoAnswer : FailureKind::BadReply,
                   QString::fromLatin1(failureText)};
}

JobOutcome failWith(JobContext& ctx, FailureKind kind, const char* text)
{
    return zcv::failWith(ctx, kind, QString::fromLatin1(text));
}

void setStatus(JobContext& ctx, const char* text)
{
    ctx.status.set(QString::fromLatin1(text));
}

// Writes the records one by one until the last, a refusal or a Cancel after a record.
// False when a record was refused; its message is on the status line then.
bool writeRecords(JobContext& ctx, const FirmwareImage& image)
{
    const qsizetype count = image.recordCount();
    const QString stage = QStringLiteral("Programming");
    ctx.events.report(JobProgress{stage, 0, count});
    qsizetype i = 0;
    while (true) {
        if (!exchange(ctx, commands::flashWriteRecord(int(i), image.record(i)),
                      timing::PacketReplyWait, commands::FlashWriteReply,
                      upgradetext::DownloadFailed)) {
            setStatus(ctx, upgradetext::DownloadFailed);
            return false;
        }
        ctx.status.set(programmingProgress(i, count));
        ++i;
        ctx.events.report(JobProgress{stage, i, count});
        ctx.clock().pumpEvents(); // a click on Cancel is handled here at the latest
        if (ctx.cancelRequested() || i >= count) {
            return true;
        }
    }
}

// Erases, writes and updates. Nothing once the update is sent; otherwise how the flash part
// ended (a failure, or a Cancel).
std::optional<JobOutcome> flashImage(JobContext& ctx, const FirmwareImage& image)
{
    setStatus(ctx, upgradetext::Erasing);
    ctx.link.WaitMs(timing::FlashStepPause.count());
    if (!exchange(ctx, commands::FlashErase, timing::PacketReplyWait, commands::FlashEraseReply,
                  upgradetext::EraseFailed)) {
        return failWith(ctx, FailureKind::FlashFailed, upgradetext::EraseFailed);
    }
    setStatus(ctx, upgradetext::Erased);
    ctx.link.WaitMs(timing::FlashStepPause.count());

    const bool written = writeRecords(ctx, image);
    if (ctx.cancelRequested()) {
        // Also in place of a refusal of the record that was on its way.
        return failWith(ctx, FailureKind::Cancelled, upgradetext::Cancelled);
    }
    ctx.events.report(FlashCancelWithdrawn{});
    if (!written) {
        return JobOutcome::failure(FailureKind::FlashFailed,
                                   QString::fromLatin1(upgradetext::DownloadFailed));
    }

    setStatus(ctx, upgradetext::Updating);
    // The controller applies the records and reboots without a word: any packet is a failure.
    SendPacket(ctx.link, commands::FlashAddress, commands::FlashCode, commands::FlashUpdate);
    if (!ReceivePacket(ctx.link, ctx.run.DecimalComma, qint16(timing::PacketReplyWait.count()))
             .timedOut()) {
        return failWith(ctx, FailureKind::FlashFailed, upgradetext::UpdateFailed);
    }
    return std::nullopt;
}

// Asks "*3" until the reply begins with the image's version text or the bound has passed.
// A unit that stays silent is still booting, or did not come back: it is asked again.
bool cameBackWithNewVersion(JobContext& ctx, const QByteArray& version)
{
    Clock& clock = ctx.clock();
    const qint64 wait = timing::PresenceReplyWait.count();
    const qint64 bound = timing::RebootCheckBound.count();
    const qint64 start = clock.nowMs();
    // The unit may come back at any moment within the bound.
    const auto report = [&] {
        ctx.events.report(JobProgress{QStringLiteral("Waiting for the restart"),
                                      qMin(clock.nowMs() - start, bound) / 1000, bound / 1000,
                                      true});
    };
    while (true) {
        report();
        clock.pumpEvents();
        const qint64 asked = clock.nowMs();
        const CommandReply reply = ctx.link.SendCommand(commands::Identify, wait);
        if (reply.received() && reply.text.startsWith(version)) {
            return true;
        }
        // A request that failed before its wait (a port gone missing) still takes its time,
        // so that the requests never follow each other without a pause.
        const qint64 spent = clock.nowMs() - asked;
        if (spent < wait) {
            ctx.link.WaitMs(wait - spent);
        }
        if (clock.nowMs() > start + bound) {
            return false;
        }
    }
}

JobOutcome upgrade(JobContext& ctx)
{
    if (ctx.link.port().speedFixed()) {
        // Refused before the file choice: nothing is sent, and nothing asked in vain.
        return failWith(ctx, FailureKind::PortFailed, upgradetext::FixedSpeedPort);
    }
    const QString path = ctx.prompts.chooseOpenFile(firmwareFileChoice());
    if (path.isEmpty()) {
        return failWith(ctx, FailureKind::Cancelled, upgradetext::InvalidFilename);
    }
    const std::optional<FirmwareImage> image = loadFirmwareImage(path);
    if (!image) {
        return failWith(ctx, FailureKind::BadFile, upgradetext::NotRecognised);
    }

    // A port that does not open shows as a controller that does not answer.
    (void)ctx.link.OpenComPort(19200, 1, QStringLiteral("Text"), 1024);
    ctx.prompts.inform(QString::fromLatin1(upgradetext::OperatorInstructions));
    if (const Result<void> hello = exchange(ctx, commands::FlashHello, timing::PacketReplyWait,
                                            commands::FlashHelloReply, upgradetext::NotFound);
        !hello) {
        return zcv::failWith(ctx, hello.failure());
    }
    // Any failure here is the flash's: the loader has answered.
    if (!exchange(ctx, commands::FlashType, timing::FlashTypeReplyWait, commands::FlashTypeReply,
                  upgradetext::FlashUnknown)) {
        return failWith(ctx, FailureKind::FlashFailed, upgradetext::FlashUnknown);
    }

    ctx.status.clear();
    ctx.events.report(FlashStarted{QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                   QString::fromLatin1(image->versionText())});
    const JobOutcome outcome = ProgramFlash(ctx, *image);
    ctx.events.report(FlashEnded{});
    return outcome;
}

} // namespace

QString programmingProgress(qsizetype written, qsizetype count)
{
    const qsizetype percent = (200 * written + count) / (2 * count);
    return QString::fromLatin1(upgradetext::Programming) + QString::number(percent) +
           QLatin1Char('%');
}

JobOutcome ProgramFlash(JobContext& ctx, const FirmwareImage& image)
{
    const std::optional<JobOutcome> flashed = flashImage(ctx, image);
    const bool reopened = ctx.link.OpenComPort(9600, 1, QStringLiteral("Text"), 1024).ok();
    // After a failure its message stays; after a Cancel no update was sent, so there is no new
    // firmware to look for and "Upgrade Cancelled" stays.
    if (flashed) {
        return *flashed;
    }
    if (reopened && cameBackWithNewVersion(ctx, image.versionText())) {
        return zcv::succeedWith(ctx, QString::fromLatin1(upgradetext::Completed));
    }
    return failWith(ctx, FailureKind::FlashFailed, upgradetext::RebootFailed);
}

JobOutcome runUpgrade(JobContext& ctx)
{
    const JobOutcome outcome = upgrade(ctx);
    // A port that does not open again shows at the next job.
    (void)ctx.link.openStanding();
    return outcome;
}

} // namespace zcv
