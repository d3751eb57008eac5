#pragma once

#include "app/RunState.h"
#include "link/SerialLink.h"

#include <QByteArray>

namespace zcv {

// PacketStatus values: the outcome of the last receive.
enum PacketOutcome : qint16 {
    PacketReceived = 0, // a good packet came
    PacketTimedOut = 1, // no complete packet before the deadline
    PacketBadCheck = 2, // a complete packet came with a wrong check (or without its header)
};

// What ReceivePacket hands back; after a time-out or a bad packet: -1, -1 and "-99".
struct ReceivedPacket
{
    qint16 address = -1;
    qint16 code = -1;
    QByteArray text = "-99";
};

// Sends one packet of the flash protocol at the port's settings: discards whatever waits in
// either buffer, then writes FF FF, the packet and a trailing 00. Port errors are ignored: a
// packet that did not go out shows as a time-out of the receive that follows.
void SendPacket(SerialLink& link, qint16 address, qint16 code, const QByteArray& data);

// Waits up to timeoutMs for one packet from the controller and sets run.PacketStatus. Sleeps
// in the event loop while no byte waits, so the window stays alive and the CPU idle.
ReceivedPacket ReceivePacket(SerialLink& link, RunState& run, qint16 timeoutMs);

} // namespace zcv
