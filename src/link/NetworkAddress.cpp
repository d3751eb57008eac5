#include "NetworkAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace zcv {
namespace {

const QString SchemeEnd = QStringLiteral("://");

bool fail(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
    return false;
}

// A host name as DNS takes it: labels of letters, digits and hyphens, separated by dots.
bool isHostName(const QString& host)
{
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

bool parseHost(const QString& host, bool bracketed, QString* error)
{
    if (host.isEmpty()) {
        return fail(error, QStringLiteral("the host is missing"));
    }
    if (bracketed) {
        const QHostAddress ip(host);
        if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv6Protocol) {
            return fail(error, QStringLiteral("\"[%1]\" is no IPv6 address").arg(host));
        }
        return true;
    }
    if (host.contains(QLatin1Char(':'))) {
        return fail(error, QStringLiteral("the IPv6 address \"%1\" must stand in brackets, as in "
                                          "[%1]")
                               .arg(host));
    }
    if (isDottedNumbers(host)) {
        const QHostAddress ip(host);
        if (ip.isNull() || host.count(QLatin1Char('.')) != 3) {
            return fail(error, QStringLiteral("\"%1\" is no IPv4 address").arg(host));
        }
        return true;
    }
    if (!isHostName(host)) {
        return fail(error, QStringLiteral("\"%1\" is no host name").arg(host));
    }
    return true;
}

} // namespace

bool NetworkAddress::isNetwork(const QString& text)
{
    return text.contains(SchemeEnd);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString& text, QString* error)
{
    const qsizetype schemeEnd = text.indexOf(SchemeEnd);
    if (schemeEnd < 0) {
        fail(error, QStringLiteral("a network address begins with rfc2217://, tcp:// or "
                                   "socket://"));
        return std::nullopt;
    }
    NetworkAddress address;
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QLatin1String("rfc2217")) {
        address.protocol = Protocol::Rfc2217;
    } else if (scheme == QLatin1String("tcp") || scheme == QLatin1String("socket")) {
        address.protocol = Protocol::Raw;
    } else {
        fail(error, QStringLiteral("unknown kind \"%1://\": use rfc2217://, tcp:// or socket://")
                        .arg(text.left(schemeEnd)));
        return std::nullopt;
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
            fail(error, QStringLiteral("the IPv6 address has no closing \"]\""));
            return std::nullopt;
        }
        host = rest.mid(1, close - 1);
        bracketed = true;
        const QString after = rest.mid(close + 1);
        if (!after.startsWith(QLatin1Char(':'))) {
            fail(error, QStringLiteral("the port is missing: add \":PORT\" after the host"));
            return std::nullopt;
        }
        portText = after.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            if (!parseHost(rest, false, error)) {
                return std::nullopt;
            }
            fail(error, QStringLiteral("the port is missing: add \":PORT\" after the host"));
            return std::nullopt;
        }
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    if (!parseHost(host, bracketed, error)) {
        return std::nullopt;
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    const bool digits = !portText.isEmpty() && std::all_of(portText.begin(), portText.end(),
                                                           [](QChar c) { return c.isDigit(); });
    if (!digits || !ok || port < 1 || port > 65535) {
        fail(error, QStringLiteral("the port \"%1\" is no number from 1 to 65535").arg(portText));
        return std::nullopt;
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
