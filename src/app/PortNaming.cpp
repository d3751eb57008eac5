/*
 * Names the settings key of a COM number and finds the device behind it.
 */
#include "PortNaming.h"

#include "IniFile.h"

#include "link/NetworkAddress.h"

namespace zcv {

QString comPortName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

QString deviceForComPort(int n, const QString& configPath)
{
    const QString mapped = ReadIniValue(QStringLiteral("Ports"), comPortName(n), configPath);
#ifdef Q_OS_WIN
    return NetworkAddress::isNetwork(mapped) ? mapped : comPortName(n);
#else
    if (!mapped.isEmpty()) {
        return mapped;
    }
    // COM ports count from 1 and ttyS devices from 0, so COM3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

} // namespace zcv
