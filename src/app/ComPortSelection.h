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
// settings file, and the open port that follows from it. The session does the port's work; every
// step that waits for a port is a request whose answer comes later, so that the caller's thread
// never waits for a device (a device server that does not answer holds an open for seconds).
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

    // Tries to open each of the ports 1 to 10 at once and records which exist; probed() comes
    // once every one has answered. The ports are left closed.
    void ProbeComPorts();
    // Start-up: read the saved port, probe, enable the menu, open the chosen port. The saved port
    // opens as soon as its own probe opened; otherwise the lowest port that opened is chosen and
    // saved once every lower port has answered.
    void SetComPort();
    // A click on the menu entry of port n (1 to 10): switch to it, save it, open it. When the
    // port fails to open the user is told why and the port stays closed. A later choice
    // overtakes an open still under way: its answer then changes nothing.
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
    bool entryEnabled(int n) const { return enabled_[n - 1] && !checking(n); }
    bool entryChecked(int n) const { return checked_ == n; }
    // Port n's probe or open has not answered yet.
    bool checking(int n) const { return probing_[n - 1] || opening_ == n; }
    // Probes, or the chosen port's open, still to answer: the job buttons wait for them.
    bool pending() const;
    // The port number whose entry is checked, 0 when none is.
    int checkedPort() const { return checked_; }
    QString configPath() const { return configPath_; }
    const SerialDeviceListing* deviceListing() const
    {
        return recentDevices_ ? &*recentDevices_ : nullptr;
    }

signals:
    void menuChanged();
    // Every probe of ProbeComPorts() has answered.
    void probed();
    // pending() changed.
    void pendingChanged(bool pending);

private:
    void savePort(int n);
    // Probes port n; the answer goes to heard, after it is recorded.
    void probe(int n, std::function<void(bool opened)> heard);
    void record(int n, const Result<void>& found);
    // Start-up, as the probes answer: the saved port, the lowest that opened, or none.
    void chooseAtStartUp();
    // Opens the chosen port; an answer that a later choice overtook changes nothing.
    void openChosen(std::function<void(const Result<void>& opened)> heard);
    void update();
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
    std::array<bool, PortCount> probing_{};
    std::array<bool, PortCount> answered_{}; // of the start-up probe
    int checked_ = 0;
    int saved_ = 0;           // the port read at start-up, 0 when none is valid
    int opening_ = 0;         // the port whose open has not answered yet
    quint64 choice_ = 0;      // counts the choices: the latest one wins
    bool startingUp_ = false; // the start-up has not chosen yet
    bool wasPending_ = false;
};

} // namespace zcv
