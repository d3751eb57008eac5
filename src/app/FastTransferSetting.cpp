/*
 * Stores an on/off choice as "1" or "0" through the INI helpers; a missing file or key reads as
 * empty text, so the choice starts as off.
 */
#include "FastTransferSetting.h"

#include "IniFile.h"

namespace zcv {
namespace {

const QString FastTransferSection = QStringLiteral("Settings");
const QString FastTransferKey = QStringLiteral("FastTransfer");

} // namespace

bool readFastTransfer(const QString& configPath)
{
    return ReadIniValue(FastTransferSection, FastTransferKey, configPath) == QLatin1String("1");
}

bool saveFastTransfer(const QString& configPath, bool fast)
{
    return WriteIniValue(FastTransferSection, FastTransferKey,
                         fast ? QStringLiteral("1") : QStringLiteral("0"), configPath);
}

} // namespace zcv
