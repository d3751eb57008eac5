/*
 * Picks the settings path and the help path out of the result of programFilesIn().
 */
#include "ProgramFolder.h"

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

} // namespace zcv::gui
