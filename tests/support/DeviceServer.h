#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace zcv::test {

// ser2net on 127.0.0.1 in front of a serial device, started for one test and stopped when the
// object goes: one RFC 2217 port and one raw TCP port on free port numbers, each on the device.
// Its own configuration and pid file, never the packaged service's.
class DeviceServer
{
public:
    explicit DeviceServer(QString device, QString options = {});
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    static bool installed() { return !QStandardPaths::findExecutable(program()).isEmpty(); }
    static QString program() { return QStringLiteral("ser2net"); }

    // Starts ser2net and waits until both ports take connections. False, with the reason in
    // error(), when it does not.
    bool start(int timeoutMs = 5000);
    // Stops ser2net: every connection ends, as when a device server is switched off.
    void stop();

    QString rfc2217Address() const;
    QString rawAddress() const;
    quint16 rfc2217Port() const { return rfc2217Port_; }
    quint16 rawPort() const { return rawPort_; }
    QString error() const { return error_; }

    // A port number on 127.0.0.1 that nothing listens at, as far as can be told.
    static quint16 freePort();

private:
    QString device_;
    QString options_; // more lines for each connection's options: block
    QTemporaryDir dir_;
    QProcess process_;
    quint16 rfc2217Port_ = 0;
    quint16 rawPort_ = 0;
    QString error_;
};

} // namespace zcv::test
