#pragma once

#include "Clock.h"
#include "DeviceServerProtocol.h"
#include "NetworkAddress.h"
#include "SerialPort.h"

#include <QTcpSocket>
#include <QTimer>

namespace zcv {

// A serial line at a device server, over QTcpSocket: RFC 2217 (telnet with the com port option),
// whose line settings follow every open, or raw TCP, whose bytes pass as they are. The device of
// the settings is the address ("rfc2217://host:port", "tcp://host:port").
//
// The port connects and moves bytes; what they say is DeviceServerProtocol's. The port feeds it
// what the socket receives, sends what it hands out, and waits on the clock for each step of an
// open as long as the protocol says, pumping events.
//
// Closing keeps the connection for a moment: an open of the same address soon after (the
// upgrade's speed changes) sends the new settings on it.
class NetworkPort final : public SerialPort
{
public:
    explicit NetworkPort(Clock& clock);
    ~NetworkPort() override;

    Result<void> open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return protocol_.lineOpen(); }
    PortSettings settings() const override { return settings_; }
    QString errorString() const override { return error_; }

    void clearOutput() override;
    void clearInput() override;
    bool write(const QByteArray& bytes) override;
    qint64 outputPending() override;
    qint64 inputWaiting() override;
    QByteArray read() override;

    bool overNetwork() const override { return true; }
    bool speedFixed() const override;
    bool connectionLost() const override { return lost_; }
    void setNoteSink(std::function<void(const QString&)> sink) override { note_ = std::move(sink); }

    // Ends the connection, kept or open.
    void disconnectNow();

private:
    bool connectTo(const NetworkAddress& address, const PortSettings& settings);
    // Runs the protocol's steps of an open to their end.
    bool finishOpen();
    // Waits for the socket to hand over what was written, before the line's own drain.
    void waitForSocketFlush();
    // Feeds the protocol what the socket has; then sends its answers.
    void take();
    // Sends what the protocol has to send and tells its notes.
    void relay();
    void send(const QByteArray& bytes);
    bool waitFor(qint64 ms, const std::function<bool()>& done);
    void noteIf(const QString& text);
    void ackAtOnce();
    bool failOpen(OpenFailure::Kind kind, const QString& text);
    // The open itself; false with error_ and failure_ saying why.
    bool openConnection(const PortSettings& settings);
    void lose(const QString& why);

    Clock& clock_;
    QTcpSocket socket_;
    QTimer linger_;
    DeviceServerProtocol protocol_;
    NetworkAddress address_;
    PortSettings settings_;
    QString error_;
    OpenFailure failure_;
    std::function<void(const QString&)> note_;
    bool lost_ = false; // the server closed the connection while the port was open
    bool connected_ = false;
    QByteArray arrived_; // taken from the socket, not yet fed to the protocol
};

} // namespace zcv
