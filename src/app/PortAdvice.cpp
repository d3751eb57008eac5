/*
 * Turns the record of a failed open into a reason and a remedy for the user. adviseOnOpenFailure
 * chooses by the failure's kind: where the wording depends on the group, the process that holds
 * the port, the devices present or the server's own words, a helper builds it, and the other kinds
 * are answered in place. PortAdvice::text then joins both parts into one message.
 * lostConnectionHint stands apart, as it looks at a port after a job and not at a failed open.
 */
#include "PortAdvice.h"

#include <QStringList>

namespace zcv {
namespace {

QString process(qint64 pid)
{
    return QStringLiteral("process %1").arg(pid);
}

PortAdvice permissionDenied(const OpenFailure& f)
{
    if (f.group.isEmpty()) {
        return {QStringLiteral("permission denied"),
                QStringLiteral("Its access rights let no group open it: ask the administrator "
                               "for access to it.")};
    }
    // Without a known user name the command carries $USER, which the shell fills in when the line
    // is pasted.
    const QString user = f.user.isEmpty() ? QStringLiteral("$USER") : f.user;
    // Group "dialout" and user "ann" give "sudo adduser ann dialout". Both names go into one arg
    // call, so a "%2" inside the group name would not be replaced in turn.
    return {QStringLiteral("permission denied"),
            QStringLiteral("Only members of the group \"%1\" may open it: add yourself with "
                           "\"sudo adduser %2 %1\", then log out and in again.")
                .arg(f.group, user)};
}

PortAdvice busy(const OpenFailure& f)
{
    // Without a process number the holder's name is not looked at, even if it is set, since the
    // texts below all quote the number.
    if (f.holderPid <= 0) {
        return {QStringLiteral("in use by another program"),
                QStringLiteral("Close the program that uses it (a terminal program or a modem "
                               "manager, say), then try again.")};
    }
    const QString pid = process(f.holderPid);
    if (f.holder == QLatin1String("zcv")) {
        return {QStringLiteral("in use by another zcv (%1)").arg(pid),
                QStringLiteral("Let it finish, or stop it with Ctrl+C in its terminal or "
                               "\"kill %1\".")
                    .arg(f.holderPid)};
    }
    if (f.holder == QLatin1String("ZeltoControlVUtility")) {
        return {QStringLiteral("in use by the ZeltoControlVUtility window (%1)").arg(pid),
                QStringLiteral("Close that window, or choose another port in its \"Com Port\" "
                               "menu.")};
    }
    if (f.holder == QLatin1String("ModemManager")) {
        return {QStringLiteral("in use by the modem manager ModemManager (%1)").arg(pid),
                QStringLiteral("Stop it with \"sudo systemctl stop ModemManager\", then try "
                               "again.")};
    }
    // Process 812 named "minicom" gives "in use by minicom (process 812)", without a name just "in
    // use by process 812". The kill command takes the bare number from holderPid, because pid
    // already holds the word "process".
    const QString who = f.holder.isEmpty() ? pid : QStringLiteral("%1 (%2)").arg(f.holder, pid);
    return {QStringLiteral("in use by %1").arg(who),
            QStringLiteral("Close that program, or stop it with \"kill %1\", then try again.")
                .arg(f.holderPid)};
}

PortAdvice noSuchDevice(const SerialDeviceListing* listing)
{
    const QString reason = QStringLiteral("no such device");
    // A null listing means that nobody looked for devices, so there is no remedy. A listing that
    // comes back empty is a finding of its own and is told as such below.
    if (!listing) {
        return {reason, {}};
    }
    QStringList names;
    for (const SerialDevice& d : listing->devices()) {
        names.append(d.description.isEmpty()
                         ? d.device
                         : QStringLiteral("%1 (%2)").arg(d.device, d.description));
    }
    if (names.isEmpty()) {
        return {reason, QStringLiteral("No serial device is present: check that the adapter is "
                                       "plugged in.")};
    }
    return {reason,
            QStringLiteral("Serial devices present: %1.").arg(names.join(QStringLiteral(", ")))};
}

PortAdvice inUseByServer(const OpenFailure& f)
{
    // A server that closed at once without a word is taken as in use too.
    const QString reason = QStringLiteral("in use by another client of the device server");
    return {f.systemText.isEmpty()
                ? reason
                : QStringLiteral("%1, which says \"%2\"").arg(reason, f.systemText),
            QStringLiteral("Wait until the other user has finished, then try again.")};
}

} // namespace

QString lostConnectionHint(const SerialPort& port)
{
    // A port that is open gets no hint, even when connectionLost() is true.
    if (!port.connectionLost() || port.isOpen()) {
        return {};
    }
    return QStringLiteral("%1. Check the network or VPN connection, and that no other client of "
                          "the device server took the line over, then try again.")
        .arg(port.errorString());
}

QString PortAdvice::text(const QString& device) const
{
    // Reasons carry no full stop of their own: it is added only when a remedy follows. Device and
    // reason are filled in together, so a percent sign in a device path stays as it is.
    const QString head = QStringLiteral("cannot open %1: %2").arg(device, reason);
    return remedy.isEmpty() ? head : QStringLiteral("%1. %2").arg(head, remedy);
}

PortAdvice adviseOnOpenFailure(const OpenFailure& failure, const SerialDeviceListing* listing)
{
    // There is no default label, so a compiler can warn when a new kind is left out here. Only
    // Other leaves the switch and reaches the fallback.
    switch (failure.kind) {
    case OpenFailure::PermissionDenied:
        return permissionDenied(failure);
    case OpenFailure::Busy:
        return busy(failure);
    case OpenFailure::NoSuchDevice:
        return noSuchDevice(listing);
    case OpenFailure::ConnectionRefused:
        return {QStringLiteral("connection refused"),
                QStringLiteral("The device server is down or the port number is wrong: check "
                               "both.")};
    case OpenFailure::HostTimeout:
        return {QStringLiteral("no answer from the host"),
                QStringLiteral("Check the address, that the device server is on, and the "
                               "network or VPN connection.")};
    case OpenFailure::HostNotFound:
        return {QStringLiteral("host name not found"),
                QStringLiteral("Check the name, or give the device server's IP address.")};
    case OpenFailure::ServerInUse:
        return inUseByServer(failure);
    case OpenFailure::Other:
        break;
    }
    // The system's own words are the reason here, and the empty remedy makes text() end after
    // them.
    return {failure.systemText.isEmpty() ? QStringLiteral("unknown error") : failure.systemText,
            {}};
}

} // namespace zcv
