#include "Unit.h"

namespace zsim {

Unit::Unit(UnitOptions options) : options_(std::move(options)) {}

QList<Emission> Unit::hear(QByteArrayView bytes)
{
    QList<Emission> out;
    for (const char c : bytes) {
        if (c == '\r') {
            const QByteArray line = pending_;
            pending_.clear();
            out += answerLine(line);
        } else if (c != '\n') {
            pending_.append(c);
        }
    }
    return out;
}

Emission Unit::reply(const QByteArray& text) const
{
    const Faults& f = options_.faults;
    QByteArray bytes = text;
    if (!f.noTerminator) {
        bytes += f.crlf ? "\r\n" : "\r";
    }
    return Emission{f.replyDelayMs, bytes};
}

QList<Emission> Unit::answerLine(const QByteArray& line)
{
    // A bare CR (the second CR of a system write, say) is no request.
    if (line.isEmpty()) {
        return {};
    }
    linesHeard_.append(line);
    if (options_.faults.silent) {
        return {};
    }
    if (requestsAnswered_++ < options_.faults.busyReplies) {
        return {reply("?10")};
    }
    if (line == "*3") {
        return {reply(options_.ident)};
    }
    // Anything the unit does not know it refuses like a busy unit would.
    return {reply("?10")};
}

} // namespace zsim
