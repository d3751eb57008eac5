/*
 * Keeps an on-by-default choice in the ini file, with one section and key shared by reading and
 * saving.
 */
#include "SnapshotSetting.h"

#include "IniFile.h"

namespace zcv {
namespace {

const QString SnapshotSection = QStringLiteral("Settings");
const QString SnapshotKey = QStringLiteral("SnapshotBeforeRestore");

} // namespace

bool readSnapshotBeforeRestore(const QString& configPath)
{
    // Only the exact text "0" means off; a hand-written "false" still reads as on.
    return ReadIniValue(SnapshotSection, SnapshotKey, configPath) != QLatin1String("0");
}

bool saveSnapshotBeforeRestore(const QString& configPath, bool snapshot)
{
    return snapshot ? RemoveIniValue(SnapshotSection, SnapshotKey, configPath)
                    : WriteIniValue(SnapshotSection, SnapshotKey, QStringLiteral("0"), configPath);
}

} // namespace zcv
