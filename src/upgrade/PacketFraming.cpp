#include "PacketFraming.h"

namespace zcv {
namespace framing {
namespace {

constexpr int UtilityAddressBase = 0x40;

char highNibble(int value)
{
    return char(0x40 + ((value >> 4) & 0x0F));
}

char lowNibble(int value)
{
    return char(0x40 + (value & 0x0F));
}

} // namespace

QByteArray framePacket(int address, int code, const QByteArray& data)
{
    QByteArray packet;
    packet.reserve(data.size() + 16);
    packet.append(Start);
    packet.append(char(UtilityAddressBase + address));
    packet.append(highNibble(code));
    packet.append(lowNibble(code));
    for (const char c : data) {
        if (c == Start || c == End || c == Escape) {
            packet.append(Escape);
        }
        packet.append(c);
    }
    int check = 0;
    for (qsizetype i = 1; i < packet.size(); ++i) {
        check ^= quint8(packet.at(i));
    }
    packet.append(End);
    packet.append(highNibble(check));
    packet.append(lowNibble(check));
    return packet;
}

} // namespace framing

namespace {

constexpr int ControllerAddressBase = 0x60;

// A check character as it came, out of range or not: 0x40 plus a 4-bit value when well formed.
int nibbleOf(char byte)
{
    return int(quint8(byte)) - 0x40;
}

} // namespace

void PacketReceiver::append(char byte)
{
    body_.append(byte);
    computedCheck_ ^= quint8(byte);
}

bool PacketReceiver::feed(char byte)
{
    switch (state_) {
    case State::WaitStart:
        if (byte == framing::Start) {
            body_.clear();
            computedCheck_ = 0;
            state_ = State::Body;
        }
        break;
    case State::Body:
        if (byte == framing::Start) {
            // Consumed without starting a new packet: a packet whose start byte interrupts
            // an incomplete one is lost as well.
            state_ = State::WaitStart;
        } else if (byte == framing::End) {
            state_ = State::CheckHigh;
        } else if (byte == framing::Escape) {
            computedCheck_ ^= quint8(framing::Escape);
            state_ = State::Escape;
        } else if (byte == '.') {
            body_.append(decimalComma_ ? ',' : '.');
            computedCheck_ ^= quint8('.');
        } else {
            append(byte);
        }
        break;
    case State::Escape:
        if (byte == framing::Start || byte == framing::End || byte == framing::Escape) {
            append(byte);
            state_ = State::Body;
        } else {
            state_ = State::WaitStart;
        }
        break;
    case State::CheckHigh:
        receivedCheck_ = nibbleOf(byte) * 16;
        state_ = State::CheckLow;
        break;
    case State::CheckLow:
        receivedCheck_ += nibbleOf(byte);
        state_ = State::Done;
        break;
    case State::Done:
        break;
    }
    return done();
}

int PacketReceiver::address() const
{
    return int(quint8(body_.at(0))) - ControllerAddressBase;
}

int PacketReceiver::code() const
{
    return nibbleOf(body_.at(1)) * 16 + nibbleOf(body_.at(2));
}

} // namespace zcv
