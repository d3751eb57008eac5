#include "FastTransferSetting.h"

#include "IniFile.h"

namespace zcv {
namespace {

const QString Section = QStringLiteral("Settings");
const QString Key = QStringLiteral("FastTransfer");

} // namespace

bool readFastTransfer(const QString& configPath)
{
    return ReadIniValue(Section, Key, configPath) == QLatin1String("1");
}

bool saveFastTransfer(const QString& configPath, bool fast)
{
    return WriteIniValue(Section, Key, fast ? QStringLiteral("1") : QStringLiteral("0"),
                         configPath);
}

} // namespace zcv
