#include "ComPortSelection.h"

#include "IniFile.h"
#include "PortAdvice.h"
#include "PortDevices.h"
#include "PortNaming.h"

#include <algorithm>

namespace zcv {
namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString PortKey = QStringLiteral("Port");

// The saved text as a port number, or 0 when it is not a whole number from 1 to 10.
int parsePortNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= ComPortSelection::PortCount ? n : 0;
}

} // namespace

ComPortSelection::ComPortSelection(LineSession& session, UserPrompts& prompts, QString configPath,
                                   const SerialDeviceListing* devices)
    : session_(session), prompts_(prompts), configPath_(std::move(configPath))
{
    if (devices) {
        recentDevices_.emplace(*devices, session_.clock());
    }
}

void ComPortSelection::savePort(int n)
{
    WriteIniValue(SettingsSection, PortKey, QString::number(n), configPath_);
}

bool ComPortSelection::probe(int n)
{
    const PortProbe found = session_.probe(n);
    available_[n - 1] = found.opened;
    probeErrors_[n - 1] = found.error;
    probeFailures_[n - 1] = found.failure;
    return found.opened;
}

void ComPortSelection::ProbeComPorts()
{
    count_ = 0;
    for (int i = 1; i <= PortCount; ++i) {
        if (probe(i)) {
            ++count_;
        }
    }
}

void ComPortSelection::SetComPort()
{
    const QString saved = ReadIniValue(SettingsSection, PortKey, configPath_);
    if (saved.isEmpty()) {
        session_.setAddress(PortAddress::com(1));
        savePort(1);
    } else if (const int n = parsePortNumber(saved)) {
        session_.setAddress(PortAddress::com(n));
    }

    ProbeComPorts();
    if (count_ <= 0) {
        session_.closePort();
        emit menuChanged();
        prompts_.inform(QStringLiteral("No com ports - please check comms"));
        return;
    }

    for (int i = 1; i <= PortCount; ++i) {
        enabled_[i - 1] = available_[i - 1];
    }
    const int chosen = session_.comPortNumber();
    if (chosen >= 1 && chosen <= PortCount && available_[chosen - 1]) {
        checked_ = chosen;
    } else {
        for (int i = 1; i <= PortCount; ++i) {
            if (available_[i - 1]) {
                session_.setAddress(PortAddress::com(i));
                savePort(i);
                checked_ = i;
                break;
            }
        }
    }
    emit menuChanged();
    // A failure here leaves the port closed without a message.
    (void)session_.reopen();
}

void ComPortSelection::chooseComPort(int n)
{
    checked_ = n;
    session_.setAddress(PortAddress::com(n));
    emit menuChanged();
    savePort(n);
    if (!session_.reopen()) {
        prompts_.inform(openFailureMessage(n, session_.openFailure()));
    }
}

QString ComPortSelection::openFailureMessage(int n, const OpenFailure& failure) const
{
    return QStringLiteral("Com %1 could not be opened: %2")
        .arg(n)
        .arg(adviseOnOpenFailure(failure, deviceListing()).text(session_.deviceFor(n)));
}

bool ComPortSelection::assignComPort(int n, const QString& path)
{
    if (const Result<void> saved = saveComPortDevice(n, path, configPath_); !saved) {
        prompts_.inform(
            QStringLiteral("Com %1 could not be assigned: %2").arg(n).arg(saved.text()));
        return false;
    }
    bool opened = false;
    OpenFailure failure;
    if (checked_ == n) {
        // The chosen port moves to its new device.
        opened = session_.reopen().ok();
        failure = session_.openFailure();
        available_[n - 1] = opened;
    } else {
        // Probed as at start-up; the chosen port is open again afterwards.
        const bool reopen = session_.portOpen();
        opened = probe(n);
        failure = probeFailures_[n - 1];
        session_.closePort();
        if (reopen) {
            (void)session_.reopen(); // one that does not open again shows at the next job
        }
    }
    enabled_[n - 1] = opened;
    count_ = int(std::count(available_.begin(), available_.end(), true));
    if (opened && checked_ == 0) {
        // No port was chosen, as when none opened at start-up: this one is.
        chooseComPort(n);
        return true;
    }
    emit menuChanged();
    if (!opened) {
        prompts_.inform(openFailureMessage(n, failure));
    }
    return true;
}

} // namespace zcv
