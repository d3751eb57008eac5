#include "ProgramFolder.h"

#include "app/PortNaming.h"

#include <QDir>

namespace zcv::gui {

QString configPathIn(const QString& programFolder)
{
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("config.ini")));
}

QString helpPathIn(const QString& programFolder)
{
    return QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("help.txt")));
}

SerialLink::PortNamer portNamerFor(const RunState& run)
{
    return [&run](int n) { return deviceForComPort(n, run.ConfigPath); };
}

} // namespace zcv::gui
