// zcv ports [--assign N DEVICE]: which of COM1 to COM10 open (or connect, at a network address)
// and why not, the port config.ini
// saves, and the serial devices present. Changes nothing, unless --assign maps COMn to DEVICE.

#include "PortsReport.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "app/ComPortSelection.h"
#include "app/IniFile.h"
#include "app/PortDevices.h"
#include "app/PortNaming.h"
#include "link/QtSerialDevices.h"

#include <QEventLoop>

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

// Maps COMn to the device named, as its by-id link when it has one. False after saying why.
bool assign(int n, const QString& named, const SerialDeviceListing& listing, CliEnvironment& env)
{
    const Result<QString> path = pathToSaveFor(named, listing);
    const Result<void> saved = path ? saveComPortDevice(n, *path, env.configPath) : path.failure();
    if (!saved) {
        env.console.error(QStringLiteral("zcv: %1").arg(saved.text()));
        return false;
    }
    env.console.print(QStringLiteral("%1 is now %2").arg(comPortName(n), *path));
    return true;
}

} // namespace

int runPortsCommand(const Subcommand& command, const QStringList& arguments, CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addOption({QStringLiteral("assign"),
                      QStringLiteral("Map COM port N (1 to 10) to DEVICE in config.ini: a device "
                                     "path or name, whose /dev/serial/by-id link is saved when it "
                                     "has one, or a device server's rfc2217://HOST:PORT or "
                                     "tcp://HOST:PORT."),
                      QStringLiteral("N")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    if (!env.options.traceFile.isEmpty()) {
        throw UsageError(QStringLiteral("zcv ports tries every port at once, each on a line of "
                                        "its own, and one trace would mix them: it takes no "
                                        "--trace"));
    }
    const QtSerialDevices listing;
    if (parser.isSet(QStringLiteral("assign"))) {
        const int n = parser.number(QStringLiteral("assign"), 1, ComPortSelection::PortCount);
        const QString device = parser.positional(1, QStringLiteral("N and DEVICE")).first();
        if (!assign(n, device, listing, env)) {
            return ExitJobFailed;
        }
    } else {
        parser.positional(0, {});
    }

    // The probe of the desktop program's start-up, without the part that saves a port: every
    // port at once, the table once all have answered.
    CliSession session(env);
    ComPortSelection selection(session.line(), session.prompts(), env.configPath, &listing);
    QEventLoop loop;
    QObject::connect(&selection, &ComPortSelection::probed, &loop, &QEventLoop::quit);
    selection.ProbeComPorts();
    if (selection.pending()) {
        loop.exec();
    }

    Console& out = env.console;
    out.print(QStringLiteral("Settings file: %1").arg(env.configPath));
    for (const QString& line : comPortLines(selection, env.configPath, listing)) {
        out.print(line);
    }
    out.print(savedPortText(env.configPath));
    out.print(QString());
    for (const QString& line : deviceLines(listing, env.configPath)) {
        out.print(line);
    }
    out.print(QStringLiteral("\"zcv ports --assign N DEVICE\" maps COM port N to a device."));
    return ExitSuccess;
}

} // namespace zcv::cli
