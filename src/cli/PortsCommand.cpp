// zcv ports: which of COM1 to COM10 open, and which one config.ini saves. Changes nothing.

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "app/ComPortSelection.h"
#include "app/IniFile.h"
#include "app/PortNaming.h"

namespace zcv::cli {
namespace {

QString savedPortText(const QString& configPath)
{
    const QString saved =
        ReadIniValue(QStringLiteral("Settings"), QStringLiteral("Port"), configPath);
    if (saved.isEmpty()) {
        return QStringLiteral("Saved port: none (COM1 is used)");
    }
    try {
        return QStringLiteral("Saved port: %1")
            .arg(describePort(choosePort({}, configPath), configPath));
    } catch (const UsageError&) {
        return QStringLiteral("Saved port: \"%1\", which is no port from 1 to 10").arg(saved);
    }
}

} // namespace

int runPortsCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    parser.positional(0, {});

    // The probe of the desktop program's start-up, without the part that saves a port.
    QtSerialPort port;
    EventLoopClock clock;
    SerialLink link(port, clock, [&](int n) { return deviceForComPort(n, env.configPath); });
    ConsolePrompts prompts(env.console);
    ComPortSelection selection(link, prompts, env.configPath);
    selection.ProbeComPorts();
    port.close();

    Console& out = env.console;
    out.print(QStringLiteral("Settings file: %1").arg(env.configPath));
    for (int n = 1; n <= ComPortSelection::PortCount; ++n) {
        const QString state =
            selection.PortAvailable(n)
                ? QStringLiteral("opens")
                : QStringLiteral("does not open: %1").arg(selection.probeError(n));
        out.print(QStringLiteral("%1  %2  %3")
                      .arg(comPortName(n), -5)
                      .arg(deviceForComPort(n, env.configPath), -14)
                      .arg(state));
    }
    out.print(savedPortText(env.configPath));
    return ExitSuccess;
}

} // namespace zcv::cli
