#pragma once

#include "SerialPort.h"

#include <QSerialPort>

namespace zcv {

// The real port, over QSerialPort. Reads and writes never block: a query of the input count
// polls the device once, so the command exchange can count its polls as the line sees them.
class QtSerialPort final : public SerialPort
{
public:
    QtSerialPort();
    ~QtSerialPort() override;

    Result<void> open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    PortSettings settings() const override { return settings_; }
    QString errorString() const override { return error_; }

    void clearOutput() override;
    void clearInput() override;
    bool write(const QByteArray& bytes) override;
    qint64 outputPending() override;
    qint64 inputWaiting() override;
    QByteArray read() override;
    void holdInput(bool held) override;

private:
    void onError(QSerialPort::SerialPortError e);
    // QSerialPort turns its read notification on again whenever it reads; a held port turns
    // it off after each call that may have read.
    void keepHeld();
    void setReadNotification(bool on);

    QSerialPort port_;
    PortSettings settings_;
    QString error_;
    bool inputHeld_ = false;
};

} // namespace zcv
