#pragma once

#include "link/SerialLink.h"

#include <QByteArray>

#include <optional>

namespace zcv {

// One packet from the controller.
struct FlashPacket
{
    qint16 address = 0;
    qint16 code = 0;
    QByteArray text;
};

// Why a receive brought no packet.
enum class PacketError {
    TimedOut, // no complete packet before the deadline
    BadCheck, // a complete packet came with a wrong check (or without its header)
};

// What a receive brought: a packet, or why none came.
class PacketReceipt
{
public:
    PacketReceipt(FlashPacket packet) : packet_(std::move(packet)) {}
    PacketReceipt(PacketError error) : error_(error) {}

    const std::optional<FlashPacket>& packet() const { return packet_; }
    // Only meaningful without a packet.
    PacketError error() const { return error_; }
    bool timedOut() const { return !packet_ && error_ == PacketError::TimedOut; }
    // Whether a packet came and its text is exactly text.
    bool hasText(QByteArrayView text) const { return packet_ && packet_->text == text; }

private:
    std::optional<FlashPacket> packet_;
    PacketError error_ = PacketError::TimedOut;
};

// Sends one packet of the flash protocol at the port's settings: discards whatever waits in
// either buffer, then writes FF FF, the packet and a trailing 00. Port errors are ignored: a
// packet that did not go out shows as a time-out of the receive that follows.
void SendPacket(SerialLink& link, qint16 address, qint16 code, const QByteArray& data);

// Waits up to timeoutMs for one packet from the controller. With decimalComma, every "." of
// its text is taken as ",", as the regional settings write numbers. Sleeps in the event loop
// while no byte waits, so the window stays alive and the CPU idle.
PacketReceipt ReceivePacket(SerialLink& link, bool decimalComma, qint16 timeoutMs);

} // namespace zcv
