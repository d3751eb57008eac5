#pragma once

#include <QByteArray>

namespace zcv {

// The framing of the flash protocol, apart from any port: a packet is
//   02, address char, code high, code low, data (02 03 10 escaped by 10), 03, check high, low
// with every header and check character 0x40 plus a 4-bit value. The check is the XOR of every
// byte between 02 and 03 as it travels, escape bytes included.
namespace framing {

inline constexpr char Start = 0x02;
inline constexpr char End = 0x03;
inline constexpr char Escape = 0x10;

// A packet from the utility: address character 0x40 + address. Without the FF FF before it and
// the 00 after it, which SendPacket adds on the line.
QByteArray framePacket(int address, int code, const QByteArray& data);

} // namespace framing

// Takes a packet from the controller out of the bytes that arrive, one byte at a time. Bytes
// outside a packet are ignored; a start byte inside a packet, or an escape byte followed by
// anything but 02, 03 or 10, drops the packet so far.
class PacketReceiver
{
public:
    // With decimalComma, every "." of the data is taken as ",", as the regional settings
    // write numbers; the check still counts the ".".
    explicit PacketReceiver(bool decimalComma) : decimalComma_(decimalComma) {}

    // True once both check characters of a packet have come.
    bool feed(char byte);
    bool done() const { return state_ == State::Done; }

    // A complete packet whose check is right and that holds its three header bytes.
    bool valid() const { return done() && receivedCheck_ == computedCheck_ && body_.size() >= 3; }
    // The controller's address (character 0x60 + address), the code and the data.
    int address() const;
    int code() const;
    QByteArray text() const { return body_.mid(3); }

private:
    enum class State { WaitStart, Body, Escape, CheckHigh, CheckLow, Done };
    void append(char byte);

    bool decimalComma_;
    State state_ = State::WaitStart;
    QByteArray body_; // header characters and data, escapes removed
    int computedCheck_ = 0;
    int receivedCheck_ = 0;
};

} // namespace zcv
