#include "QtSerialPort.h"

#include "OpenFailureDiagnosis.h"

#include <QSocketNotifier>

namespace zcv {

QtSerialPort::QtSerialPort()
{
    // A device that goes away (adapter pulled out, far end closed) leaves QSerialPort open,
    // reporting errors and waking the event loop without end. Closing it stops that, and every
    // later call sees a closed port.
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

void QtSerialPort::onError(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::ReadError || e == QSerialPort::WriteError ||
        e == QSerialPort::ResourceError) {
        if (port_.isOpen()) {
            error_ = QStringLiteral("%1 went away: %2").arg(settings_.device, port_.errorString());
            port_.close();
        }
    }
}

QtSerialPort::~QtSerialPort()
{
    close();
}

Result<void> QtSerialPort::open(const PortSettings& settings)
{
    close();
    inputHeld_ = false;
    settings_ = settings;
    error_.clear();
    port_.setPortName(settings.device);
    // Parity, data and stop bits are fixed at N,8,1 for every line setting the utility uses.
    port_.setBaudRate(settings.baudRate());
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(settings.inputBufferSize > 0 ? settings.inputBufferSize : 0);
    if (!port_.open(QIODevice::ReadWrite)) {
        return Failure{
            FailureKind::PortFailed,
            QStringLiteral("cannot open %1: %2").arg(settings.device, port_.errorString()),
            diagnoseOpenFailure(settings.device, port_.error(), port_.errorString())};
    }
    // Nothing more: the probe at start-up opens and closes every port, and the link empties
    // the buffers of the port it keeps open.
    return {};
}

void QtSerialPort::close()
{
    inputHeld_ = false;
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialPort::isOpen() const
{
    return port_.isOpen();
}

void QtSerialPort::clearOutput()
{
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Output);
    }
}

void QtSerialPort::clearInput()
{
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
    }
}

bool QtSerialPort::write(const QByteArray& bytes)
{
    if (!port_.isOpen() || port_.write(bytes) != bytes.size()) {
        error_ =
            QStringLiteral("cannot write to %1: %2").arg(settings_.device, port_.errorString());
        return false;
    }
    port_.flush();
    return true;
}

qint64 QtSerialPort::outputPending()
{
    if (!port_.isOpen()) {
        return 0;
    }
    port_.flush();
    return port_.bytesToWrite();
}

qint64 QtSerialPort::inputWaiting()
{
    if (!port_.isOpen()) {
        return 0;
    }
    if (port_.bytesAvailable() == 0) {
        // A zero timeout polls the device once and moves what arrived into the buffer.
        port_.waitForReadyRead(0);
        if (port_.error() == QSerialPort::TimeoutError) {
            port_.clearError();
        }
    }
    keepHeld();
    return port_.bytesAvailable();
}

QByteArray QtSerialPort::read()
{
    if (!port_.isOpen()) {
        return {};
    }
    const qint64 max = settings_.inputLength > 0 ? settings_.inputLength : port_.bytesAvailable();
    const QByteArray got = port_.read(max);
    keepHeld();
    return got;
}

void QtSerialPort::holdInput(bool held)
{
    inputHeld_ = held && port_.isOpen();
    setReadNotification(!inputHeld_);
}

void QtSerialPort::keepHeld()
{
    if (inputHeld_) {
        setReadNotification(false);
    }
}

void QtSerialPort::setReadNotification(bool on)
{
    // The notifier that wakes QSerialPort for every character that arrives; a poll of the input
    // count (waitForReadyRead) reads without it. Should a Qt version keep it elsewhere, nothing
    // is held and the port wakes as before.
    for (QSocketNotifier* notifier : port_.findChildren<QSocketNotifier*>()) {
        if (notifier->type() == QSocketNotifier::Read && notifier->isEnabled() != on) {
            notifier->setEnabled(on);
        }
    }
}

} // namespace zcv
