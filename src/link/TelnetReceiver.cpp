/*
 * Undoes telnet framing one byte at a time with a state machine: serial bytes go to the caller's
 * data, finished commands to its events. The state, the verb and a half-built sub-negotiation stay
 * in members between calls, so a command cut off by the end of one read resumes with the next.
 */
#include "TelnetReceiver.h"

#include "TelnetCodes.h"

namespace zcv {

// Both outputs are appended to, not cleared. dataAt is taken from data.size(), so it counts from
// the start of this feed only when the caller passes data in empty.
void TelnetReceiver::feed(QByteArrayView bytes, QByteArray& data, QList<TelnetEvent>& events)
{
    using namespace telnet;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        switch (state_) {
        case State::Data:
            if (b == Iac) {
                state_ = State::Command;
            } else {
                data.append(c);
            }
            break;
        case State::Command:
            if (b == Iac) {
                data.append(c);
                state_ = State::Data;
            } else if (b == Will || b == Wont || b == Do || b == Dont) {
                verb_ = b;
                state_ = State::Option;
            } else if (b == Sb) {
                sub_ = TelnetEvent{TelnetEvent::Kind::SubNegotiation, 0, 0, {}, 0};
                subHasOption_ = false;
                state_ = State::Sub;
            } else {
                // A two-byte command (NOP, GA, ...) carries nothing for the line.
                state_ = State::Data;
            }
            break;
        case State::Option:
            events.append(TelnetEvent{TelnetEvent::Kind::Negotiation, verb_, b, {}, data.size()});
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == Iac) {
                state_ = State::SubIac;
            } else if (!subHasOption_) {
                sub_.option = b;
                subHasOption_ = true;
            } else if (sub_.payload.size() < PayloadBound) {
                // Bytes past the bound are dropped while parsing goes on, so an overlong
                // sub-negotiation still gives an event, holding its first 64 bytes.
                sub_.payload.append(c);
            }
            break;
        case State::SubIac:
            if (b == Iac) {
                if (!subHasOption_) {
                    sub_.option = b;
                    subHasOption_ = true;
                } else if (sub_.payload.size() < PayloadBound) {
                    sub_.payload.append(c);
                }
                state_ = State::Sub;
            } else if (b == Se) {
                // IAC SB IAC SE names no option and gives no event.
                if (subHasOption_) {
                    sub_.dataAt = data.size();
                    events.append(sub_);
                }
                state_ = State::Data;
            } else {
                // A command inside a sub-negotiation ends it unfinished; the command counts.
                state_ = State::Command;
                // The state is Command and c is neither IAC nor SE, so the nested call takes one
                // byte and goes no deeper. IAC SB 44 IAC DO 3 thus drops the sub-negotiation and
                // reports DO 3.
                feed(QByteArrayView(&c, 1), data, events);
            }
            break;
        }
    }
}

} // namespace zcv
