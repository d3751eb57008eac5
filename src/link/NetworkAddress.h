#pragma once

#include "Result.h"

#include <QString>

namespace zcv {

// A serial line at an Ethernet-to-serial device server: "rfc2217://HOST:PORT", whose line
// settings follow the utility's (RFC 2217), or "tcp://HOST:PORT" ("socket://" is the same),
// which passes bytes as they are at the speed the server is set to. HOST is a name, an IPv4
// address or an IPv6 address in brackets; PORT is 1 to 65535.
struct NetworkAddress
{
    enum class Protocol { Rfc2217, Raw };

    Protocol protocol = Protocol::Rfc2217;
    QString host; // without the brackets of an IPv6 address
    quint16 port = 0;

    // Whether text is meant as a network address (it has a "scheme://"), right or wrong.
    static bool isNetwork(const QString& text);
    // The address text names. A malformed one fails as PortFailed, naming the part that is
    // wrong.
    static Result<NetworkAddress> parse(const QString& text);

    // "rfc2217://host:port", "tcp://[::1]:port".
    QString text() const;
    bool operator==(const NetworkAddress&) const = default;
};

} // namespace zcv
