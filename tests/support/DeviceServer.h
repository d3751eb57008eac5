#pragma once

#include "ProgramRun.h"

#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zcv::test {

// ser2net on 127.0.0.1 in front of a serial device, started for one test and stopped when the
// object goes: one RFC 2217 port and one raw TCP port on free port numbers, each on the device.
// Its own configuration and pid file, never the packaged service's. When the test fails, it shows
// what ser2net wrote.
class DeviceServer
{
public:
    explicit DeviceServer(QString device, QString options = {});
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    static bool installed() { return !QStandardPaths::findExecutable(program()).isEmpty(); }
    static QString program() { return QStringLiteral("ser2net"); }

    // Starts ser2net and waits until it listens on both ports. False, with the reason in
    // error(), when it does not.
    bool start(int timeoutMs = 10000);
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
    std::unique_ptr<ProgramRun> process_;
    quint16 rfc2217Port_ = 0;
    quint16 rawPort_ = 0;
    QString error_;
};

} // namespace zcv::test
