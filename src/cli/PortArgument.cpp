/*
 * Turns the text of --port, or without it the port saved in the settings file, into a PortChoice.
 * The choice carries either a port number from 1 to 10 or a device text with number 0, and
 * PortChoice::address() tells the two apart by that number. Text that fits neither form ends in a
 * UsageError, so callers get a choice without checking it again.
 */
#include "PortArgument.h"

#include "ExitStatus.h"

#include "app/IniFile.h"
#include "link/NetworkAddress.h"

#include <algorithm>

namespace zcv::cli {
namespace {

constexpr int HighestPort = 10;

bool allDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

PortChoice choosePort(const QString& argument, const QString& configPath)
{
    if (!argument.isEmpty()) {
        // Tested before the digits, so that a malformed address is refused here and not taken for
        // a device path. The parsed address is dropped; the choice keeps the text as given.
        if (NetworkAddress::isNetwork(argument)) {
            if (const Result<NetworkAddress> address = NetworkAddress::parse(argument); !address) {
                throw UsageError(QStringLiteral("--port %1: %2").arg(argument, address.text()));
            }
            return {0, argument};
        }
        if (!allDigits(argument)) {
            return {0, argument};
        }
        // Qt's toInt gives 0 on overflow, so a number such as 99999999999 fails the range test
        // like 0 or 11.
        const int n = argument.toInt();
        if (n < 1 || n > HighestPort) {
            throw UsageError(QStringLiteral("--port %1: a port number is 1 to %2, or give a "
                                            "device path")
                                 .arg(argument)
                                 .arg(HighestPort));
        }
        return {n, {}};
    }
    const QString saved =
        ReadIniValue(QStringLiteral("Settings"), QStringLiteral("Port"), configPath);
    if (saved.isEmpty()) {
        return {1, {}};
    }
    bool ok = false;
    const int n = saved.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > HighestPort) {
        throw UsageError(QStringLiteral("%1 saves the port \"%2\", which is no port from 1 to "
                                        "%3; give one with --port")
                             .arg(configPath, saved)
                             .arg(HighestPort));
    }
    return {n, {}};
}

QString deviceOf(const PortChoice& choice, const QString& configPath)
{
    return choice.address().device(configPath);
}

QString describePort(const PortChoice& choice, const QString& configPath)
{
    return choice.address().describe(configPath);
}

} // namespace zcv::cli
