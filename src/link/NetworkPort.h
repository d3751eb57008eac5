#pragma once

#include "Clock.h"
#include "NetworkAddress.h"
#include "SerialPort.h"
#include "TelnetReceiver.h"

#include <QTcpSocket>
#include <QTimer>

#include <bitset>

namespace zcv {

// A serial line at a device server, over QTcpSocket: RFC 2217 (telnet with the com port option),
// whose line settings follow every open, or raw TCP, whose bytes pass as they are. The device of
// the settings is the address ("rfc2217://host:port", "tcp://host:port").
//
// Closing keeps the connection for a moment: an open of the same address soon after (the
// upgrade's speed changes) sends the new settings on it. Waits pump events through the clock.
class NetworkPort final : public SerialPort
{
public:
    explicit NetworkPort(Clock& clock);
    ~NetworkPort() override;

    bool open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    PortSettings settings() const override { return settings_; }
    QString errorString() const override { return error_; }
    OpenFailure openFailure() const override { return failure_; }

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
    bool connectTo(const NetworkAddress& address, bool probe);
    bool negotiate();
    bool applySettings(qint32 baud);
    // Waits for the line to send what was written at the old speed.
    void waitForLineDrain();
    // Reads what the socket has; telnet commands are answered, data kept for read().
    void take();
    void answer(const TelnetEvent& event);
    void sendTelnet(const QByteArray& bytes);
    void sendComPort(quint8 command, const QByteArray& value);
    bool waitFor(qint64 ms, const std::function<bool()>& done);
    void noteIf(const QString& text);
    void ackAtOnce();
    bool failOpen(OpenFailure::Kind kind, const QString& text);
    void lose(const QString& why);
    // The server closed the connection before the port was open: in use, when it said so.
    bool closedWhileOpening();
    bool rfc2217() const { return address_.protocol == NetworkAddress::Protocol::Rfc2217; }

    Clock& clock_;
    QTcpSocket socket_;
    QTimer linger_;
    TelnetReceiver receiver_;
    NetworkAddress address_;
    PortSettings settings_;
    QString error_;
    OpenFailure failure_;
    std::function<void(const QString&)> note_;
    bool open_ = false;
    bool heardServer_ = false; // anything came on this connection
    bool lost_ = false;        // the server closed the connection while the port was open
    bool connected_ = false;
    QByteArray arrived_;  // taken from the socket, not yet through the telnet layer
    QByteArray input_;    // serial data, not read yet
    QByteArray greeting_; // data of a connection that is not yet the line
    // Telnet state of the connection.
    bool serverDoesComPort_ = false;
    bool serverRefused_ = false;
    QString refusal_;
    bool binaryIn_ = false;
    bool binaryOut_ = false;
    qint32 lineBaud_ = 0;     // the speed the server has set, 0 before any
    qint32 answeredBaud_ = 0; // the speed in the last SET-BAUDRATE answer
    int settingsAnswers_ = 0;
    int purgesOutstanding_ = 0;
    qint64 lineFreeAtMs_ = 0; // when what was written has left the server's line
    // Options this side has offered or asked for, so that a server that repeats itself is not
    // answered in a loop.
    std::bitset<256> offeredWill_;
    std::bitset<256> offeredDo_;
};

} // namespace zcv
