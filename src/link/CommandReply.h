#pragma once

#include <QByteArray>

#include <optional>

namespace zcv {

// Why a command got no reply line.
enum class NoReply {
    NoneAtAll, // not a character came back
    Stalled,   // a reply began, but its line end did not come
    Overlong,  // characters streamed on past the longest reply without a line end
    PortGone,  // the port is closed, went away, or did not take the command
};

// What one command exchange brought back: the reply line, or why there is none together with
// whatever did arrive (a lone "!" of a write counts with some callers).
struct CommandReply
{
    QByteArray text; // without its CR; line feeds dropped
    std::optional<NoReply> missing{};

    bool received() const { return !missing; }

    static CommandReply line(QByteArray text) { return {std::move(text), std::nullopt}; }
    static CommandReply none(NoReply why, QByteArray arrived = {})
    {
        return {std::move(arrived), why};
    }
};

} // namespace zcv
