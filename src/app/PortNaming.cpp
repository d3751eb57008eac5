#include "PortNaming.h"

#include "IniFile.h"

namespace zcv {

QString comPortName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

QString deviceForComPort(int n, const QString& configPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(configPath);
    return comPortName(n);
#else
    const QString mapped = ReadIniValue(QStringLiteral("Ports"), comPortName(n), configPath);
    if (!mapped.isEmpty()) {
        return mapped;
    }
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

} // namespace zcv
