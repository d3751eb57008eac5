#include "LastMixLogSetting.h"

#include "IniFile.h"

namespace zcv {
namespace {

const QString LastMixLogSection = QStringLiteral("Settings");
const QString LastMixLogKey = QStringLiteral("LastMixLog");

} // namespace

QString readLastMixLog(const QString& configPath)
{
    return ReadIniValue(LastMixLogSection, LastMixLogKey, configPath);
}

bool saveLastMixLog(const QString& configPath, const QString& logPath)
{
    if (!WriteIniValue(LastMixLogSection, LastMixLogKey, logPath, configPath)) {
        return false;
    }
    // The file keeps Latin-1 values of at most 149 characters. A path it cannot hold would come
    // back as the name of some other file: then none is remembered, and the viewer asks.
    if (readLastMixLog(configPath) != logPath) {
        return WriteIniValue(LastMixLogSection, LastMixLogKey, QString(), configPath);
    }
    return true;
}

} // namespace zcv
