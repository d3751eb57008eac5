#pragma once

#include "link/SerialDevices.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zcv::gui {

// What the user chose: map COM port `port` to `path`.
struct PortAssignment
{
    int port = 0;
    QString path; // a device's by-id link when it has one, else the device
};

// "Assign Ports": maps one of COM1 to COM10 to one of the serial devices present. Shows what the
// chosen COM port maps to now, and for each device the COM ports that map to it.
class AssignPortsDialog final : public QDialog
{
    Q_OBJECT
public:
    // mappedPath(n) is the device COM port n maps to now; initialPort is offered first.
    AssignPortsDialog(const SerialDeviceListing& listing, std::function<QString(int)> mappedPath,
                      int initialPort, QWidget* parent = nullptr);

    // Shows the dialog and waits; the choice, or nothing when it was cancelled.
    static std::optional<PortAssignment> ask(const SerialDeviceListing& listing,
                                             std::function<QString(int)> mappedPath,
                                             int initialPort, QWidget* parent);

    // The choice as it stands: nothing until a device is picked.
    std::optional<PortAssignment> assignment() const;

    QComboBox* portBox = nullptr;   // COM1 to COM10
    QLabel* currentLabel = nullptr; // what the chosen COM port maps to now
    QListWidget* deviceList = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void showPort();

    const SerialDeviceListing& listing_;
    std::function<QString(int)> mappedPath_;
    QList<SerialDevice> present_;
};

} // namespace zcv::gui
