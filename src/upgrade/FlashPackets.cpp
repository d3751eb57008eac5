#include "FlashPackets.h"

#include "PacketFraming.h"

namespace zcv {
namespace {

// A line that takes no byte for this long is stuck: the trailing 00 is not waited for longer.
constexpr qint64 TrailerDrainBoundMs = 2000;

} // namespace

void SendPacket(SerialLink& link, qint16 address, qint16 code, const QByteArray& data)
{
    SerialPort& port = link.port();
    Clock& clock = link.clock();
    const QByteArray packet = framing::framePacket(address, code, data);

    // A stale reply must never be read as the answer to this packet.
    port.clearInput();
    port.clearOutput();
    port.write(QByteArrayLiteral("\xFF\xFF"));
    port.write(packet);
    (void)link.drainOutput(); // a packet that did not go out shows as the receive's time-out
    port.write(QByteArray(1, '\0'));
    // The controller answers only once the packet is complete, so nothing is gained by pausing
    // after the 00 has gone: the receive that follows waits for the answer.
    const qint64 giveUpAt = clock.nowMs() + TrailerDrainBoundMs;
    while (port.outputPending() > 0 && clock.nowMs() < giveUpAt) {
        clock.waitMs(1);
    }
}

PacketReceipt ReceivePacket(SerialLink& link, bool decimalComma, qint16 timeoutMs)
{
    SerialPort& port = link.port();
    Clock& clock = link.clock();
    PacketReceiver receiver(decimalComma);
    const qint64 deadline = clock.nowMs() + timeoutMs + link.replyMarginMs();

    // One byte per pass, events pumped on every pass. With no byte waiting the pass sleeps
    // until one arrives or the deadline has passed; the receive ends once the tick count is
    // beyond the deadline.
    while (true) {
        clock.pumpEvents();
        if (port.inputWaiting() > 0) {
            const QByteArray got = port.read();
            if (!got.isEmpty()) {
                receiver.feed(got.at(0));
            }
        } else {
            clock.waitUntil(deadline + 1 - clock.nowMs(), [&] { return port.inputWaiting() > 0; });
        }
        if (receiver.done() || clock.nowMs() > deadline) {
            break;
        }
    }

    if (!receiver.done()) {
        return PacketError::TimedOut;
    }
    if (!receiver.valid()) {
        return PacketError::BadCheck;
    }
    return FlashPacket{qint16(receiver.address()), qint16(receiver.code()), receiver.text()};
}

} // namespace zcv
