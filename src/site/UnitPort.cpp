#include "UnitPort.h"

#include "link/NetworkAddress.h"

#include <algorithm>

namespace zcv {
namespace {

constexpr int UnitPortHighestCom = 10;

bool unitPortIsNumber(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

Result<PortAddress> readUnitPort(const QString& text)
{
    if (NetworkAddress::isNetwork(text)) {
        if (const Result<NetworkAddress> address = NetworkAddress::parse(text); !address) {
            return Failure{FailureKind::Usage, address.text()};
        }
        return PortAddress::path(text);
    }
    if (!unitPortIsNumber(text)) {
        return PortAddress::path(text);
    }
    // "03" is COM3; digits beyond int's range fail toInt() and are out of range too.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > UnitPortHighestCom) {
        return Failure{FailureKind::Usage,
                       QStringLiteral("a port number is 1 to %1, or give a device path")
                           .arg(UnitPortHighestCom)};
    }
    return PortAddress::com(n);
}

} // namespace zcv
