#pragma once

#include "NetworkPort.h"
#include "QtSerialPort.h"

namespace zcv {

// The port the programs open every address on: a serial device by its path, or a device server
// at a network address (rfc2217://, tcp://, socket://), chosen at each open by the device named.
class AddressedPort final : public SerialPort
{
public:
    explicit AddressedPort(Clock& clock) : network_(clock) {}

    Result<void> open(const PortSettings& settings) override;
    void close() override { current_->close(); }
    bool isOpen() const override { return current_->isOpen(); }
    PortSettings settings() const override { return current_->settings(); }
    QString errorString() const override { return current_->errorString(); }

    void clearOutput() override { current_->clearOutput(); }
    void clearInput() override { current_->clearInput(); }
    bool write(const QByteArray& bytes) override { return current_->write(bytes); }
    qint64 outputPending() override { return current_->outputPending(); }
    qint64 inputWaiting() override { return current_->inputWaiting(); }
    QByteArray read() override { return current_->read(); }
    void holdInput(bool held) override { current_->holdInput(held); }

    bool overNetwork() const override { return current_->overNetwork(); }
    bool speedFixed() const override { return current_->speedFixed(); }
    bool connectionLost() const override { return current_->connectionLost(); }
    void setNoteSink(std::function<void(const QString&)> sink) override
    {
        network_.setNoteSink(std::move(sink));
    }

private:
    QtSerialPort serial_;
    NetworkPort network_;
    SerialPort* current_ = &serial_;
};

} // namespace zcv
