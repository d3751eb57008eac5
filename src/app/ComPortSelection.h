#pragma once

#include "UserPrompts.h"
#include "link/SerialLink.h"

#include <QObject>

#include <array>

namespace zcv {

// The "Com Port" menu: which of COM1 to COM10 exist, which one is chosen and saved in the
// settings file, and the open port that follows from it.
class ComPortSelection : public QObject
{
    Q_OBJECT
public:
    static constexpr int PortCount = 10;

    ComPortSelection(SerialLink& link, UserPrompts& prompts, QString configPath);

    // Tries to open each of the ports 1 to 10 and records which exist. The last port that
    // opened is left open.
    void ProbeComPorts();
    // Start-up: read the saved port, probe, enable the menu, open the chosen port.
    void SetComPort();
    // A click on the menu entry of port n (1 to 10): switch to it, save it, open it. When the
    // port fails to open the user is told why and the port stays closed.
    void chooseComPort(int n);

    int ComPortCount() const { return count_; }
    bool PortAvailable(int n) const { return available_[n - 1]; }
    // Why port n did not open in the probe (empty when it did).
    QString probeError(int n) const { return probeErrors_[n - 1]; }
    bool entryEnabled(int n) const { return enabled_[n - 1]; }
    bool entryChecked(int n) const { return checked_ == n; }

signals:
    void menuChanged();

private:
    void savePort(int n);

    SerialLink& link_;
    UserPrompts& prompts_;
    QString configPath_;
    int count_ = 0;
    std::array<bool, PortCount> available_{};
    std::array<QString, PortCount> probeErrors_{};
    std::array<bool, PortCount> enabled_{};
    int checked_ = 0;
};

} // namespace zcv
