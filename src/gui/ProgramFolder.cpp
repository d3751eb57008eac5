#include "ProgramFolder.h"

#include "app/PortNaming.h"
#include "app/ProgramFiles.h"

namespace zcv::gui {

QString configPathIn(const QString& programFolder)
{
    return programFilesIn(programFolder).configPath;
}

QString helpPathIn(const QString& programFolder)
{
    return programFilesIn(programFolder).helpPath;
}

SerialLink::PortNamer portNamerFor(const RunState& run)
{
    return [&run](int n) { return deviceForComPort(n, run.ConfigPath); };
}

} // namespace zcv::gui
