/*
 * Turns the text of a network port setting into a protocol, host and port, and back into text.
 * Parsing splits off the scheme, one trailing slash, the host and then the port, and the first
 * part found wrong ends it with a failure naming that part. Nothing is looked up or connected
 * here: a host name is checked for its form only.
 */
#include "NetworkAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace zcv {
namespace {

const QString SchemeEnd = QStringLiteral("://");

Failure malformed(const QString& why)
{
    return {FailureKind::PortFailed, why};
}

// A host name as DNS takes it: labels of letters, digits and hyphens, separated by dots.
bool isHostName(const QString& host)
{
    // The lookahead caps the whole name at 253 characters, and each label is 1 to 63 long (1 + 61
    // + 1) with no hyphen at either end. One final dot is allowed.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]("
                       "[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}

bool isDottedNumbers(const QString& host)
{
    static const QRegularExpression numbers(QStringLiteral("^[0-9.]+$"));
    return numbers.match(host).hasMatch();
}

Result<void> parseHost(const QString& host, bool bracketed)
{
    if (host.isEmpty()) {
        return malformed(QStringLiteral("the host is missing"));
    }
    if (bracketed) {
        const QHostAddress ip(host);
        if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv6Protocol) {
            return malformed(QStringLiteral("\"[%1]\" is no IPv6 address").arg(host));
        }
        return {};
    }
    if (host.contains(QLatin1Char(':'))) {
        return malformed(QStringLiteral("the IPv6 address \"%1\" must stand in brackets, as in "
                                        "[%1]")
                             .arg(host));
    }
    if (isDottedNumbers(host)) {
        const QHostAddress ip(host);
        if (ip.isNull() || host.count(QLatin1Char('.')) != 3) {
            return malformed(QStringLiteral("\"%1\" is no IPv4 address").arg(host));
        }
        return {};
    }
    if (!isHostName(host)) {
        return malformed(QStringLiteral("\"%1\" is no host name").arg(host));
    }
    return {};
}

} // namespace

bool NetworkAddress::isNetwork(const QString& text)
{
    // Looks for the separator alone, so a mistyped scheme still counts as a network address and
    // gets its explanation from parse().
    return text.contains(SchemeEnd);
}

Result<NetworkAddress> NetworkAddress::parse(const QString& text)
{
    const qsizetype schemeEnd = text.indexOf(SchemeEnd);
    if (schemeEnd < 0) {
        return malformed(QStringLiteral("a network address begins with rfc2217://, tcp:// or "
                                        "socket://"));
    }
    NetworkAddress address;
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QLatin1String("rfc2217")) {
        address.protocol = Protocol::Rfc2217;
    } else if (scheme == QLatin1String("tcp") || scheme == QLatin1String("socket")) {
        address.protocol = Protocol::Raw;
    } else {
        return malformed(
            QStringLiteral("unknown kind \"%1://\": use rfc2217://, tcp:// or socket://")
                .arg(text.left(schemeEnd)));
    }

    QString rest = text.mid(schemeEnd + SchemeEnd.size());
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    QString host;
    QString portText;
    bool bracketed = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return malformed(QStringLiteral("the IPv6 address has no closing \"]\""));
        }
        // For "[::1]:4000" the bracket closes at index 4, so the host is the 3 characters "::1"
        // and the rest is ":4000".
        host = rest.mid(1, close - 1);
        bracketed = true;
        const QString after = rest.mid(close + 1);
        if (!after.startsWith(QLatin1Char(':'))) {
            return malformed(QStringLiteral("the port is missing: add \":PORT\" after the host"));
        }
        portText = after.mid(1);
    } else {
        // Splitting at the last colon leaves any earlier ones in the host, where parseHost() asks
        // for brackets.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            // A wrong host is reported ahead of the missing port.
            if (const Result<void> hostValid = parseHost(rest, false); !hostValid) {
                return hostValid.failure();
            }
            return malformed(QStringLiteral("the port is missing: add \":PORT\" after the host"));
        }
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    if (const Result<void> hostValid = parseHost(host, bracketed); !hostValid) {
        return hostValid.failure();
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // toUInt() alone would also take a sign or surrounding spaces, as in "+4000". It still catches
    // overflow, and the range check refuses 0 and 70000.
    const bool digits = !portText.isEmpty() && std::all_of(portText.begin(), portText.end(),
                                                           [](QChar c) { return c.isDigit(); });
    if (!digits || !ok || port < 1 || port > 65535) {
        return malformed(
            QStringLiteral("the port \"%1\" is no number from 1 to 65535").arg(portText));
    }
    address.host = host;
    address.port = quint16(port);
    return address;
}

QString NetworkAddress::text() const
{
    const QString scheme =
        protocol == Protocol::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(port);
}

} // namespace zcv
