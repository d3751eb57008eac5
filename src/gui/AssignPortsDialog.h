#pragma once

#include "link/SerialDevices.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zcv::gui {

// What the user chose: map COM port `port` to `path`.
struct PortAssignment
{
    int port = 0;
    QString path; // a device's by-id link when it has one, else the device; or a network address
};

// "Assign Ports": maps one of COM1 to COM10 to one of the serial devices present, or to a device
// server's network address typed in. Shows what the chosen COM port maps to now, and for each
// device the COM ports that map to it. A malformed address is refused as it is typed, with the
// part that is wrong.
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

    // The choice as it stands: nothing until a device is picked or a well-formed address typed.
    std::optional<PortAssignment> assignment() const;

    QComboBox* portBox = nullptr;   // COM1 to COM10
    QLabel* currentLabel = nullptr; // what the chosen COM port maps to now
    QListWidget* deviceList = nullptr;
    QLineEdit* addressEdit = nullptr; // a network address instead of a device
    QLabel* addressError = nullptr;   // what is wrong with the address typed
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void showPort();
    void checkAddress();

    const SerialDeviceListing& listing_;
    std::function<QString(int)> mappedPath_;
    QList<SerialDevice> present_;
};

} // namespace zcv::gui
