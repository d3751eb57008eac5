#include "ComPortSelection.h"

#include "IniFile.h"
#include "PortNaming.h"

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

ComPortSelection::ComPortSelection(SerialLink& link, UserPrompts& prompts, QString configPath)
    : link_(link), prompts_(prompts), configPath_(std::move(configPath))
{}

void ComPortSelection::savePort(int n)
{
    WriteIniValue(SettingsSection, PortKey, QString::number(n), configPath_);
}

void ComPortSelection::ProbeComPorts()
{
    count_ = 0;
    SerialPort& port = link_.port();
    for (int i = 1; i <= PortCount; ++i) {
        port.close();
        PortSettings probe = port.settings();
        probe.device = link_.deviceFor(i);
        if (probe.lineSettings.isEmpty()) {
            probe.lineSettings = QStringLiteral("9600,N,8,1");
        }
        const bool opened = port.open(probe);
        available_[i - 1] = opened;
        probeErrors_[i - 1] = opened ? QString() : port.errorString();
        if (opened) {
            ++count_;
        }
    }
}

void ComPortSelection::SetComPort()
{
    const QString saved = ReadIniValue(SettingsSection, PortKey, configPath_);
    if (saved.isEmpty()) {
        link_.setComPortNumber(1);
        savePort(1);
    } else if (const int n = parsePortNumber(saved)) {
        link_.setComPortNumber(n);
    }

    ProbeComPorts();
    if (count_ <= 0) {
        link_.port().close();
        emit menuChanged();
        prompts_.inform(QStringLiteral("No com ports - please check comms"));
        return;
    }

    for (int i = 1; i <= PortCount; ++i) {
        enabled_[i - 1] = available_[i - 1];
    }
    const int chosen = link_.comPortNumber();
    if (chosen >= 1 && chosen <= PortCount && available_[chosen - 1]) {
        checked_ = chosen;
    } else {
        for (int i = 1; i <= PortCount; ++i) {
            if (available_[i - 1]) {
                link_.setComPortNumber(i);
                savePort(i);
                checked_ = i;
                break;
            }
        }
    }
    emit menuChanged();
    // A failure here leaves the port closed without a message.
    link_.openStanding();
}

void ComPortSelection::chooseComPort(int n)
{
    checked_ = n;
    link_.setComPortNumber(n);
    emit menuChanged();
    savePort(n);
    if (!link_.openStanding()) {
        prompts_.inform(
            QStringLiteral("Com %1 could not be opened: %2").arg(n).arg(link_.lastError()));
    }
}

} // namespace zcv
