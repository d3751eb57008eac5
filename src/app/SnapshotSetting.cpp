#include "SnapshotSetting.h"

#include "IniFile.h"

namespace zcv {
namespace {

const QString Section = QStringLiteral("Settings");
const QString Key = QStringLiteral("SnapshotBeforeRestore");

} // namespace

bool readSnapshotBeforeRestore(const QString& configPath)
{
    return ReadIniValue(Section, Key, configPath) != QLatin1String("0");
}

bool saveSnapshotBeforeRestore(const QString& configPath, bool snapshot)
{
    return snapshot ? RemoveIniValue(Section, Key, configPath)
                    : WriteIniValue(Section, Key, QStringLiteral("0"), configPath);
}

} // namespace zcv
