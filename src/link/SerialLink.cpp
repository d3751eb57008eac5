#include "SerialLink.h"

#include "Timing.h"

namespace zcv {

SerialLink::SerialLink(SerialPort& port, Clock& clock, PortNamer namer)
    : port_(port), clock_(clock), namer_(std::move(namer))
{}

Result<void> SerialLink::OpenComPort(qint32 baud, qint16 inputLength, const QString& mode,
                                     qint32 inputBufferSize)
{
    port_.close();
    PortSettings settings;
    settings.device = namer_(comPortNumber_);
    settings.lineSettings =
        baud == 19200 ? QStringLiteral("19200,N,8,1") : QStringLiteral("9600,N,8,1");
    settings.textMode = mode == QLatin1String("Text");
    settings.inputLength = inputLength;
    // Kept as a 16-bit count, as the port control stores it.
    settings.inputBufferSize = qint16(inputBufferSize);
    if (const Result<void> opened = port_.open(settings); !opened) {
        return opened;
    }
    port_.clearOutput();
    port_.clearInput();
    return {};
}

qint64 SerialLink::replyMarginMs() const
{
    return port_.overNetwork() ? timing::NetworkReplyMargin.count() : 0;
}

Result<void> SerialLink::drainOutput()
{
    // A line that takes no byte for this long is stuck (an adapter pulled out, say): give up
    // rather than freeze the window.
    constexpr qint64 stuckMs = 2000;
    qint64 pending = port_.isOpen() ? port_.outputPending() : 0;
    qint64 lastMove = clock_.nowMs();
    while (pending > 0) {
        const qint64 now = port_.isOpen() ? port_.outputPending() : 0;
        if (now < pending) {
            lastMove = clock_.nowMs();
        } else if (clock_.nowMs() - lastMove > stuckMs) {
            return Failure{FailureKind::PortFailed, QStringLiteral("the port takes no data")};
        }
        pending = now;
    }
    return {};
}

bool SerialLink::sendLine(const QByteArray& command)
{
    if (!port_.isOpen()) {
        return false;
    }
    // Anything left from earlier, the rest of an earlier reply included, is discarded.
    port_.clearOutput();
    port_.clearInput();
    return port_.write(command + '\r') && drainOutput();
}

CommandReply SerialLink::SendCommand(const QByteArray& command, qint64 waitMs)
{
    if (!sendLine(command)) {
        return CommandReply::none(NoReply::PortGone);
    }
    // The whole wait is spent even when the reply is complete earlier: it is the controller's
    // time to answer.
    WaitMs(waitMs);

    QByteArray reply;
    const auto missing = [&reply] {
        return CommandReply::none(reply.isEmpty() ? NoReply::NoneAtAll : NoReply::Stalled, reply);
    };
    int emptyPolls = 0;
    while (true) {
        if (!port_.isOpen()) {
            // The device went away meanwhile.
            return CommandReply::none(NoReply::PortGone, reply);
        }
        if (port_.inputWaiting() <= 0) {
            if (++emptyPolls > timing::EmptyPollLimit) {
                return missing();
            }
            continue;
        }
        emptyPolls = 0;
        const QByteArray got = port_.read();
        if (got.isEmpty()) {
            if (++emptyPolls > timing::EmptyPollLimit) {
                return missing();
            }
            continue;
        }
        const char c = got.at(0);
        if (c == '\r') {
            return CommandReply::line(reply);
        }
        // A line that streams on without a CR (noise, a wrong baud rate) is no reply; without
        // this bound the collection, which pumps no events, would never end.
        if (reply.size() >= timing::MaxReplyLength) {
            return CommandReply::none(NoReply::Overlong, reply);
        }
        if (c != '\n') {
            reply.append(c);
        }
    }
}

bool SerialLink::collectArrived(QByteArray& reply, bool& overlong)
{
    while (port_.isOpen() && port_.inputWaiting() > 0) {
        const QByteArray got = port_.read();
        if (got.isEmpty()) {
            return false;
        }
        for (const char c : got) {
            if (c == '\r') {
                return true;
            }
            if (reply.size() >= timing::MaxReplyLength) {
                overlong = true;
                return false;
            }
            if (c != '\n') {
                reply.append(c);
            }
        }
    }
    return false;
}

CommandReply SerialLink::SendCommandFast(const QByteArray& command, qint64 waitMs)
{
    if (!sendLine(command)) {
        return CommandReply::none(NoReply::PortGone);
    }
    const qint64 sentAt = clock_.nowMs();
    // Sleeps in the event loop until a character is there; a closed port ends the wait too.
    const auto arrived = [this] { return !port_.isOpen() || port_.inputWaiting() > 0; };
    const qint64 margin = replyMarginMs();
    if (!clock_.waitUntil(waitMs + margin, arrived)) {
        return CommandReply::none(NoReply::NoneAtAll); // not begun within the command's wait
    }
    const qint64 beganAt = clock_.nowMs();
    QByteArray reply;
    bool overlong = false;
    while (!collectArrived(reply, overlong)) {
        if (!port_.isOpen()) {
            return CommandReply::none(NoReply::PortGone, reply);
        }
        if (overlong) {
            return CommandReply::none(NoReply::Overlong, reply);
        }
        if (!clock_.waitUntil(timing::FastCharGapBound.count() + margin, arrived)) {
            return CommandReply::none(reply.isEmpty() ? NoReply::NoneAtAll : NoReply::Stalled,
                                      reply);
        }
    }
    qint64 settle = timing::FastSettleGap.count();
    if (command.endsWith('\r')) {
        // A second CR went out: an answer to it comes about one reply time later.
        settle += beganAt - sentAt;
    }
    WaitMs(settle);
    return CommandReply::line(reply);
}

CommandReply SerialLink::transferCommand(const QByteArray& command, qint64 waitMs)
{
    if (transferMode_ == TransferMode::Paced) {
        return SendCommand(command, waitMs);
    }
    if (CommandReply reply = SendCommandFast(command, waitMs); reply.received()) {
        return reply;
    }
    // Missing in fast mode: asked once more at the pace the controller is promised. Reads and
    // writes of one value are safe to repeat.
    return SendCommand(command, waitMs);
}

void SerialLink::letUnaskedInputEnd()
{
    if (!unaskedInput_) {
        return;
    }
    unaskedInput_ = false;
    const qint64 quietMs = timing::UnaskedInputQuiet.count();
    const qint64 until = clock_.nowMs() + timing::MixLogWindow.count();
    qint64 lastHeard = clock_.nowMs();
    while (port_.isOpen() && clock_.nowMs() < until && clock_.nowMs() - lastHeard < quietMs) {
        if (port_.inputWaiting() > 0) {
            port_.clearInput();
            lastHeard = clock_.nowMs();
        }
        clock_.waitUntil(qMin(quietMs - (clock_.nowMs() - lastHeard), until - clock_.nowMs()),
                         [this] { return !port_.isOpen() || port_.inputWaiting() > 0; });
    }
}

} // namespace zcv
