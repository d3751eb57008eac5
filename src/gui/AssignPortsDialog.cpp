/*
 * Lets the user pair a COM port with a listed device or a typed network address, and returns the
 * choice without storing it. List and address field exclude each other: using one clears the other
 * through their change signals. assignment() reads the widgets afresh at each call, and both the
 * OK button and ask() rest on it, so OK is enabled by the same test that makes the result. The
 * devices are taken once, at construction, and a list row is an index into them.
 */
#include "AssignPortsDialog.h"

#include "app/PortDevices.h"
#include "link/NetworkAddress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zcv::gui {
namespace {

constexpr int PortCount = 10;

} // namespace

// The listing is kept by reference and used again whenever another port is shown, so it must
// outlive the dialog.
AssignPortsDialog::AssignPortsDialog(const SerialDeviceListing& listing,
                                     std::function<QString(int)> mappedPath, int initialPort,
                                     QWidget* parent)
    : QDialog(parent), listing_(listing), mappedPath_(std::move(mappedPath)),
      present_(listing.devices())
{
    setObjectName(QStringLiteral("AssignPortsDialog"));
    setWindowTitle(QStringLiteral("Assign Ports"));

    portBox = new QComboBox(this);
    portBox->setObjectName(QStringLiteral("portBox"));
    for (int n = 1; n <= PortCount; ++n) {
        // The port number is stored as item data, so the other methods read it with currentData()
        // and do not derive it from the index, which is one lower.
        portBox->addItem(QStringLiteral("COM%1").arg(n), n);
    }
    currentLabel = new QLabel(this);
    currentLabel->setObjectName(QStringLiteral("currentLabel"));
    currentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    deviceList = new QListWidget(this);
    deviceList->setObjectName(QStringLiteral("deviceList"));
    for (const SerialDevice& d : present_) {
        QStringList ports;
        for (int n = 1; n <= PortCount; ++n) {
            // The mapped path is resolved to a present device before comparing, since it may be a
            // link whose name differs from the device's.
            const auto named = deviceNamedBy(mappedPath_(n), present_, listing_);
            if (named && named->device == d.device) {
                ports.append(QStringLiteral("COM%1").arg(n));
            }
        }
        QString text = d.description.isEmpty()
                           ? d.device
                           : QStringLiteral("%1, %2").arg(d.description, d.device);
        if (!ports.isEmpty()) {
            text += QStringLiteral("  (%1)").arg(ports.join(QStringLiteral(", ")));
        }
        auto* item = new QListWidgetItem(text, deviceList);
        // The path that would be saved, which can differ from the device shown in the text.
        item->setToolTip(pathToSave(d));
    }
    if (present_.isEmpty()) {
        auto* item =
            new QListWidgetItem(QStringLiteral("No serial device is present."), deviceList);
        // Without flags the notice cannot be selected or taken for a device.
        item->setFlags(Qt::NoItemFlags);
    }

    addressEdit = new QLineEdit(this);
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    addressEdit->setPlaceholderText(QStringLiteral("rfc2217://HOST:PORT or tcp://HOST:PORT"));
    addressError = new QLabel(this);
    addressError->setObjectName(QStringLiteral("addressError"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("COM port:"), portBox);
    form->addRow(QStringLiteral("Now:"), currentLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Serial devices present:"), this));
    layout->addWidget(deviceList);
    layout->addWidget(new QLabel(QStringLiteral("Or a device server's network address:"), this));
    layout->addWidget(addressEdit);
    layout->addWidget(addressError);
    layout->addWidget(buttons);

    connect(portBox, &QComboBox::currentIndexChanged, this, &AssignPortsDialog::showPort);
    connect(deviceList, &QListWidget::currentRowChanged, this, [this](int row) {
        // checkAddress() clears the list's selection, which arrives here as row -1. Without this
        // test that would wipe the address being typed.
        if (row >= 0) {
            addressEdit->clear(); // one choice at a time
        }
        okButton->setEnabled(assignment().has_value());
    });
    connect(addressEdit, &QLineEdit::textChanged, this, &AssignPortsDialog::checkAddress);
    // COM n sits at index n - 1. Ports out of range are clamped: 3 gives index 2, 0 gives index 0
    // and 15 gives index 9.
    portBox->setCurrentIndex(qBound(1, initialPort, PortCount) - 1);
    // Called outright, because setting index 0, which is current already, sends no signal.
    showPort();
    // Offering a port is no choice yet: OK waits for a device or an address.
    okButton->setEnabled(false);
}

std::optional<PortAssignment> AssignPortsDialog::ask(const SerialDeviceListing& listing,
                                                     std::function<QString(int)> mappedPath,
                                                     int initialPort, QWidget* parent)
{
    AssignPortsDialog dialog(listing, std::move(mappedPath), initialPort, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The dialog lives until this function returns, so its widgets still hold the choice.
    return dialog.assignment();
}

std::optional<PortAssignment> AssignPortsDialog::assignment() const
{
    const QString address = addressEdit->text().trimmed();
    if (!address.isEmpty()) {
        // A typed address goes before the list. A malformed one gives nothing and does not fall
        // back to a device.
        if (!NetworkAddress::parse(address)) {
            return std::nullopt;
        }
        return PortAssignment{portBox->currentData().toInt(), address};
    }
    const int row = deviceList->currentRow();
    // The notice in an empty list is row 0 while present_ has no entries, so the upper bound turns
    // it away too.
    if (row < 0 || row >= present_.size()) {
        return std::nullopt;
    }
    return PortAssignment{portBox->currentData().toInt(), pathToSave(present_[row])};
}

void AssignPortsDialog::checkAddress()
{
    const QString address = addressEdit->text().trimmed();
    QString error;
    if (!address.isEmpty()) {
        deviceList->setCurrentRow(-1);
        // The beginning is checked first, so the parser's own reason appears only once the text
        // starts like a network address.
        if (!NetworkAddress::isNetwork(address)) {
            error = QStringLiteral("a network address begins with rfc2217://, tcp:// or socket://");
        } else if (const Result<NetworkAddress> parsed = NetworkAddress::parse(address); !parsed) {
            error = parsed.text();
        }
    }
    addressError->setText(error);
    okButton->setEnabled(assignment().has_value());
}

void AssignPortsDialog::showPort()
{
    const QString path = mappedPath_(portBox->currentData().toInt());
    // A network address is shown as it stands and is not looked up among the serial devices.
    if (NetworkAddress::isNetwork(path)) {
        currentLabel->setText(path);
        return;
    }
    const auto device = deviceNamedBy(path, present_, listing_);
    if (device) {
        // A path that leads to a device of another name is shown with that device in brackets.
        currentLabel->setText(
            device->device == path ? path : QStringLiteral("%1 (%2)").arg(path, device->device));
    } else {
        // A path that names none of the devices listed may still exist, so the listing is asked
        // before it is called not present.
        currentLabel->setText(listing_.exists(path) ? path
                                                    : QStringLiteral("%1, not present").arg(path));
    }
}

} // namespace zcv::gui
