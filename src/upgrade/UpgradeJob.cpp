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

// Pages whose jobs use the port: they cannot be selected while the controller is flashed.
constexpr int BackupRestorePage = 0;
constexpr int MixLogPage = 2;

enum class FlashOutcome { Updated, Cancelled, Failed };

// Sends one flash command and tells whether its reply is exactly `accepted`.
bool exchange(JobContext& ctx, const QByteArray& command, milliseconds wait, const char* accepted)
{
    SendPacket(ctx.link, commands::FlashAddress, commands::FlashCode, command);
    return ReceivePacket(ctx.link, ctx.run, qint16(wait.count())).text == accepted;
}

void setStatus(JobContext& ctx, const char* text)
{
    ctx.status.set(QString::fromLatin1(text));
}

// Writes the records one by one until the last, a refusal or a Cancel after a record.
// False when a record was refused.
bool writeRecords(JobContext& ctx, const FirmwareImage& image)
{
    const qsizetype count = image.recordCount();
    qsizetype i = 0;
    while (true) {
        if (!exchange(ctx, commands::flashWriteRecord(int(i), image.record(i)),
                      timing::PacketReplyWait, commands::FlashWriteReply)) {
            setStatus(ctx, upgradetext::DownloadFailed);
            return false;
        }
        ctx.status.set(programmingProgress(i, count));
        ++i;
        ctx.progress.report(QString::fromLatin1(upgradetext::Programming), i, count);
        ctx.clock().pumpEvents(); // a click on Cancel is handled here at the latest
        if (ctx.run.CancelRequested || i >= count) {
            return true;
        }
    }
}

FlashOutcome flashImage(JobContext& ctx, UpgradePage& page, const FirmwareImage& image)
{
    setStatus(ctx, upgradetext::Erasing);
    ctx.link.WaitMs(timing::FlashStepPause.count());
    if (!exchange(ctx, commands::FlashErase, timing::PacketReplyWait, commands::FlashEraseReply)) {
        setStatus(ctx, upgradetext::EraseFailed);
        return FlashOutcome::Failed;
    }
    setStatus(ctx, upgradetext::Erased);
    ctx.link.WaitMs(timing::FlashStepPause.count());

    const bool written = writeRecords(ctx, image);
    if (ctx.run.CancelRequested) {
        // Also in place of a refusal of the record that was on its way.
        setStatus(ctx, upgradetext::Cancelled);
        return FlashOutcome::Cancelled;
    }
    page.setCancelVisible(false);
    if (!written) {
        return FlashOutcome::Failed;
    }

    setStatus(ctx, upgradetext::Updating);
    // The controller applies the records and reboots without a word: any packet is a failure.
    SendPacket(ctx.link, commands::FlashAddress, commands::FlashCode, commands::FlashUpdate);
    ReceivePacket(ctx.link, ctx.run, qint16(timing::PacketReplyWait.count()));
    if (ctx.run.PacketStatus != PacketTimedOut) {
        setStatus(ctx, upgradetext::UpdateFailed);
        return FlashOutcome::Failed;
    }
    return FlashOutcome::Updated;
}

// Asks "*3" until the reply begins with the image's version text or the bound has passed.
// A unit that stays silent is still booting, or did not come back: it is asked again.
bool cameBackWithNewVersion(JobContext& ctx)
{
    Clock& clock = ctx.clock();
    const qint64 wait = timing::PresenceReplyWait.count();
    const qint64 start = clock.nowMs();
    while (true) {
        clock.pumpEvents();
        const qint64 asked = clock.nowMs();
        QByteArray reply;
        if (ctx.link.SendCommand(commands::Identify, wait, reply) != 0 &&
            reply.startsWith(ctx.run.FirmwareVersion)) {
            return true;
        }
        // A request that failed before its wait (a port gone missing) still takes its time,
        // so that the requests never follow each other without a pause.
        const qint64 spent = clock.nowMs() - asked;
        if (spent < wait) {
            ctx.link.WaitMs(wait - spent);
        }
        if (clock.nowMs() > start + timing::RebootCheckBound.count()) {
            return false;
        }
    }
}

void upgrade(JobContext& ctx, UpgradePage& page)
{
    const QString path = ctx.prompts.chooseOpenFile(firmwareFileChoice());
    if (path.isEmpty()) {
        setStatus(ctx, upgradetext::InvalidFilename);
        return;
    }
    const std::optional<FirmwareImage> image = loadFirmwareImage(path);
    if (!image) {
        setStatus(ctx, upgradetext::NotRecognised);
        return;
    }

    // A port that does not open shows as a controller that does not answer.
    ctx.link.OpenComPort(19200, 1, QStringLiteral("Text"), 1024);
    ctx.prompts.inform(QString::fromLatin1(upgradetext::OperatorInstructions));
    if (!exchange(ctx, commands::FlashHello, timing::PacketReplyWait, commands::FlashHelloReply)) {
        setStatus(ctx, upgradetext::NotFound);
        return;
    }
    if (!exchange(ctx, commands::FlashType, timing::FlashTypeReplyWait, commands::FlashTypeReply)) {
        setStatus(ctx, upgradetext::FlashUnknown);
        return;
    }

    ctx.status.clear();
    page.setFileText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    ctx.host.setPageTabEnabled(BackupRestorePage, false);
    ctx.host.setPageTabEnabled(MixLogPage, false);
    ctx.run.FirmwareVersion = image->versionText();
    page.setSoftwareText(QString::fromLatin1(ctx.run.FirmwareVersion));
    page.setUpgradeVisible(false);
    page.setCancelVisible(true);
    ctx.run.CancelRequested = false;

    ProgramFlash(ctx, page, *image);

    page.setFileText(QString());
    page.setSoftwareText(QString());
    page.setUpgradeVisible(true);
    ctx.host.setPageTabEnabled(BackupRestorePage, true);
    ctx.host.setPageTabEnabled(MixLogPage, true);
}

} // namespace

QString programmingProgress(qsizetype written, qsizetype count)
{
    const qsizetype percent = (200 * written + count) / (2 * count);
    return QString::fromLatin1(upgradetext::Programming) + QString::number(percent) +
           QLatin1Char('%');
}

void ProgramFlash(JobContext& ctx, UpgradePage& page, const FirmwareImage& image)
{
    const FlashOutcome outcome = flashImage(ctx, page, image);
    page.setCancelVisible(false);
    const bool reopened = ctx.link.OpenComPort(9600, 1, QStringLiteral("Text"), 1024);
    // After a failure its message stays; after a Cancel no update was sent, so there is no new
    // firmware to look for and "Upgrade Cancelled" stays.
    if (outcome != FlashOutcome::Updated) {
        return;
    }
    const bool confirmed = reopened && cameBackWithNewVersion(ctx);
    setStatus(ctx, confirmed ? upgradetext::Completed : upgradetext::RebootFailed);
}

void runUpgrade(JobContext& ctx, UpgradePage& page)
{
    upgrade(ctx, page);
    ctx.link.openStanding();
}

} // namespace zcv
