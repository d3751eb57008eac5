#pragma once

#include "LineSession.h"
#include "RecentSerialDevices.h"
#include "UserPrompts.h"
#include "link/SerialDevices.h"

#include <QObject>

#include <array>
#include <optional>

namespace zcv {

// The "Com Port" menu: which of COM1 to COM10 exist, which one is chosen and saved in the
// settings file, and the open port that follows from it. The session does the port's work.
class ComPortSelection : public QObject
{
    Q_OBJECT
public:
    static constexpr int PortCount = 10;

    // The listing of the serial devices present, if given, lets the messages of a port that does
    // not open name the devices that are there. It is asked again only when its last answer is
    // older than RecentSerialDevices::MaxAge.
    ComPortSelection(LineSession& session, UserPrompts& prompts, QString configPath,
                     const SerialDeviceListing* devices = nullptr);

    // Tries to open each of the ports 1 to 10 and records which exist. The last port that
    // opened is left open.
    void ProbeComPorts();
    // Start-up: read the saved port, probe, enable the menu, open the chosen port.
    void SetComPort();
    // A click on the menu entry of port n (1 to 10): switch to it, save it, open it. When the
    // port fails to open the user is told why and the port stays closed.
    void chooseComPort(int n);
    // Maps port n (1 to 10) to the device at path in the settings file, then probes it again:
    // its menu entry is enabled when it opens. The chosen port is reopened on its new device;
    // when no port was chosen yet, n becomes the chosen one. The user is told when the mapping
    // cannot be saved or the port does not open. False when it was not saved.
    bool assignComPort(int n, const QString& path);

    int ComPortCount() const { return count_; }
    bool PortAvailable(int n) const { return available_[n - 1]; }
    // Why port n did not open in the probe (empty when it did).
    QString probeError(int n) const { return probeErrors_[n - 1]; }
    OpenFailure probeFailure(int n) const { return probeFailures_[n - 1]; }
    bool entryEnabled(int n) const { return enabled_[n - 1]; }
    bool entryChecked(int n) const { return checked_ == n; }
    // The port number whose entry is checked, 0 when none is.
    int checkedPort() const { return checked_; }
    QString configPath() const { return configPath_; }
    const SerialDeviceListing* deviceListing() const
    {
        return recentDevices_ ? &*recentDevices_ : nullptr;
    }

signals:
    void menuChanged();

private:
    void savePort(int n);
    // Tries to open port n and records the outcome; the port is left closed.
    bool probe(int n);
    // "Com n could not be opened: ..." with the reason and what to do.
    QString openFailureMessage(int n, const OpenFailure& failure) const;

    LineSession& session_;
    UserPrompts& prompts_;
    QString configPath_;
    std::optional<RecentSerialDevices> recentDevices_;
    int count_ = 0;
    std::array<bool, PortCount> available_{};
    std::array<QString, PortCount> probeErrors_{};
    std::array<OpenFailure, PortCount> probeFailures_{};
    std::array<bool, PortCount> enabled_{};
    int checked_ = 0;
};

} // namespace zcv
