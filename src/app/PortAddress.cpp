/*
 * Turns a port choice into the device to open and the text shown for it; a COM number is looked up
 * in the settings file at each call.
 */
#include "PortAddress.h"

#include "PortNaming.h"

namespace zcv {

QString PortAddress::device(const QString& configPath) const
{
    return isPath() ? devicePath : deviceForComPort(comNumber, configPath);
}

QString PortAddress::describe(const QString& configPath) const
{
    if (isPath()) {
        return devicePath;
    }
    const QString mapped = device(configPath);
    const QString name = comPortName(comNumber);
    return mapped == name ? name : QStringLiteral("%1 (%2)").arg(name, mapped);
}

} // namespace zcv
