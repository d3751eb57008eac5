#include "MixLogJob.h"

#include "MixLogFile.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zcv {
namespace {

// The input buffer asked for while the log streams in. Since the log is read as it arrives,
// the size decides nothing about what is kept.
constexpr qint32 DownloadInputBuffer = 25000;

QString cannotOpen(const QFile& file)
{
    return QStringLiteral("Error - cannot open %1 - download aborted")
        .arg(QFileInfo(file).fileName());
}

QString cannotWrite(const QFile& file)
{
    return QStringLiteral("Error - cannot write %1 - download aborted")
        .arg(QFileInfo(file).fileName());
}

bool writeAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

// Characters that arrive while the log streams in gather in the port until the next block is
// read; let go also when the program closes meanwhile.
class InputHold
{
public:
    explicit InputHold(SerialPort& port) : port_(port) { port_.holdInput(true); }
    ~InputHold() { port_.holdInput(false); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

private:
    SerialPort& port_;
};

bool sendLogRequest(SerialLink& link)
{
    return link.OpenComPort(9600, 1, QStringLiteral("Text"), DownloadInputBuffer) &&
           link.port().write(QByteArray(commands::SendMixLog) + '\r') && link.drainOutput();
}

enum class Capture { Written, WriteFailed, Cancelled };

// Copies every record that arrives within the log window into the file, reading what has come
// every MixLogReadBlock, so nothing depends on the size of the port's buffer. After a failed write
// the window is still waited out, so that the controller has finished its stream before the
// port goes back to its standing settings. A Cancel ends it at once, with the whole records
// that came written.
Capture captureRecords(JobContext& ctx, QFile& file)
{
    SerialPort& port = ctx.link.port();
    Clock& clock = ctx.clock();
    mixlogfile::RecordLines records;
    bool writing = true;
    // Returns the count of characters read.
    const auto readWaiting = [&] {
        qint64 count = 0;
        // No more reads than one query reports, so that a stream cannot hold the loop.
        for (qint64 n = port.inputWaiting(); n > 0; --n) {
            const QByteArray got = port.read();
            if (got.isEmpty()) {
                break;
            }
            count += got.size();
            const QByteArray lines = records.take(got);
            if (writing && !lines.isEmpty() && !writeAll(file, lines)) {
                writing = false;
                ctx.status.set(cannotWrite(file));
            }
        }
        return count;
    };

    // The window's progress is its seconds; the characters that came ride along in the stage.
    const qint64 windowMs = timing::MixLogWindow.count();
    const qint64 start = clock.nowMs();
    const qint64 end = start + windowMs;
    qint64 received = 0;
    qint64 secondsShown = -1;
    const auto report = [&] {
        const qint64 seconds = qMin(windowMs, clock.nowMs() - start) / 1000;
        if (seconds != secondsShown) {
            secondsShown = seconds;
            ctx.events.report(JobProgress{QStringLiteral("Mix log"), seconds, windowMs / 1000,
                                          false, QStringLiteral("%1 characters").arg(received)});
        }
    };
    report();
    const InputHold hold(port);
    while (true) {
        received += readWaiting();
        report();
        const qint64 left = end - clock.nowMs();
        // A port that closed under the download (the device went away) brings nothing more.
        if (left <= 0 || !port.isOpen()) {
            break;
        }
        if (ctx.cancelRequested()) {
            // The unit streams on: the next job throws the rest away before it starts.
            ctx.link.expectUnaskedInput();
            return writing ? Capture::Cancelled : Capture::WriteFailed;
        }
        // Read in blocks: the characters gather in the port meanwhile, rather than each one
        // waking the job. Woken at the next whole second at the latest, for the progress.
        const qint64 toNextSecond = 1000 - (clock.nowMs() - start) % 1000;
        clock.waitUntil(std::min<qint64>({left, toNextSecond, timing::MixLogReadBlock.count()}),
                        [&] { return !port.isOpen() || ctx.cancelRequested(); });
    }
    // A record whose CR has not come by now is not written.
    return writing ? Capture::Written : Capture::WriteFailed;
}

MixLogResult runDownload(JobContext& ctx)
{
    const QString chosen = ctx.prompts.chooseSaveFile(mixLogFileChoice());
    if (chosen.isEmpty()) {
        return failWith(ctx, FailureKind::Cancelled,
                        QStringLiteral("Invalid filename - download aborted"));
    }

    ctx.status.set(QStringLiteral("Checking for Zelto-Control V..."));
    ctx.link.WaitMs(timing::SettlePause.count());
    // Any line counts: its content is not looked at.
    const CommandReply ident =
        ctx.link.SendCommand(commands::Identify, timing::PresenceReplyWait.count());
    if (!ident.received()) {
        return failWith(ctx, failureOf(*ident.missing), QStringLiteral("Error - no response "));
    }

    const QString path = QFileInfo(chosen).absoluteFilePath();
    const MixLogFileChosen chosenFile{QDir::toNativeSeparators(path)};
    ctx.events.report(chosenFile);
    // Opened and its head written before "*4" goes out: a file that cannot take the log stops
    // the download while the controller has sent nothing. Unbuffered, so that a full disk shows
    // at the write it stops.
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        return {failWith(ctx, FailureKind::DiskWrite, cannotOpen(file)), chosenFile};
    }
    if (!writeAll(file, mixlogfile::sectionHead(ctx.wallClock(), ctx.locale))) {
        return {failWith(ctx, FailureKind::DiskWrite, cannotWrite(file)), chosenFile};
    }

    ctx.status.set(QStringLiteral("Reading mix log..."));
    ctx.link.WaitMs(timing::SettlePause.count());
    const bool requested = sendLogRequest(ctx.link);
    const Capture captured = requested ? captureRecords(ctx, file) : Capture::WriteFailed;
    const bool written = captured != Capture::WriteFailed;
    const bool lineLost = requested && !ctx.link.port().isOpen();
    // Also discards whatever comes after the window. A port that does not open again shows at
    // the next job.
    (void)ctx.link.openStanding();
    file.close();
    if (!requested || lineLost) {
        return {failWith(ctx, FailureKind::PortFailed,
                         QStringLiteral("Error - port failure - download aborted")),
                chosenFile};
    }
    if (!written) {
        // The failed write has said so on the status line already.
        return {JobOutcome::failure(FailureKind::DiskWrite, cannotWrite(file)), chosenFile};
    }
    if (captured == Capture::Cancelled) {
        return {failWith(ctx, FailureKind::Cancelled, QString::fromLatin1(MixLogCancelled)),
                chosenFile};
    }
    return {succeedWith(ctx, QString::fromLatin1(MixLogCaptured)), chosenFile};
}

} // namespace

FileChoice mixLogFileChoice()
{
    FileChoice choice;
    choice.initialName = QStringLiteral("ZeltoControlVMixLog"); // no extension is added
    choice.filterDescription = QStringLiteral("(*.txt)");
    choice.filterPattern = QStringLiteral("*.txt");
    return choice;
}

MixLogResult downloadMixLog(JobContext& ctx)
{
    ctx.status.clear();
    return runDownload(ctx);
}

} // namespace zcv
