#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zcv {

// What the telnet layer of a device server said besides the serial data.
struct TelnetEvent
{
    enum class Kind { Negotiation, SubNegotiation };
    Kind kind = Kind::Negotiation;
    quint8 verb = 0;      // WILL, WONT, DO or DONT for a negotiation
    quint8 option = 0;    // the option negotiated, or the one a sub-negotiation belongs to
    QByteArray payload;   // a sub-negotiation's bytes after its option, 255s undone
    qsizetype dataAt = 0; // how much of the data of the same feed came before it
    bool operator==(const TelnetEvent&) const = default;
};

// Splits the byte stream from a telnet server into serial data and telnet events. A command or
// sub-negotiation may be split across any number of reads; a doubled 255 is one data byte, in
// data and inside sub-negotiations alike. A sub-negotiation that never ends keeps no more than
// PayloadBound bytes.
class TelnetReceiver
{
public:
    static constexpr qsizetype PayloadBound = 64;

    // Appends the serial data among bytes to data and the complete telnet events to events.
    void feed(QByteArrayView bytes, QByteArray& data, QList<TelnetEvent>& events);
    // Forgets a half-received command, for a new connection.
    void reset() { *this = TelnetReceiver(); }

private:
    enum class State { Data, Command, Option, Sub, SubIac };
    State state_ = State::Data;
    quint8 verb_ = 0;
    bool subHasOption_ = false;
    TelnetEvent sub_;
};

} // namespace zcv
