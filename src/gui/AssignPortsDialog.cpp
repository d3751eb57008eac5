#include "AssignPortsDialog.h"

#include "app/PortDevices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zcv::gui {
namespace {

constexpr int PortCount = 10;

} // namespace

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
        item->setToolTip(pathToSave(d));
    }
    if (present_.isEmpty()) {
        auto* item =
            new QListWidgetItem(QStringLiteral("No serial device is present."), deviceList);
        item->setFlags(Qt::NoItemFlags);
    }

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
    layout->addWidget(buttons);

    connect(portBox, &QComboBox::currentIndexChanged, this, &AssignPortsDialog::showPort);
    connect(deviceList, &QListWidget::currentRowChanged, this,
            [this] { okButton->setEnabled(assignment().has_value()); });
    portBox->setCurrentIndex(qBound(1, initialPort, PortCount) - 1);
    showPort();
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
    return dialog.assignment();
}

std::optional<PortAssignment> AssignPortsDialog::assignment() const
{
    const int row = deviceList->currentRow();
    if (row < 0 || row >= present_.size()) {
        return std::nullopt;
    }
    return PortAssignment{portBox->currentData().toInt(), pathToSave(present_[row])};
}

void AssignPortsDialog::showPort()
{
    const QString path = mappedPath_(portBox->currentData().toInt());
    const auto device = deviceNamedBy(path, present_, listing_);
    if (device) {
        currentLabel->setText(
            device->device == path ? path : QStringLiteral("%1 (%2)").arg(path, device->device));
    } else {
        currentLabel->setText(listing_.exists(path) ? path
                                                    : QStringLiteral("%1, not present").arg(path));
    }
}

} // namespace zcv::gui
