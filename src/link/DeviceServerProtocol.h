#pragma once

#include "SerialPort.h"
#include "TelnetReceiver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <bitset>
#include <chrono>
#include <optional>

namespace zcv {

// What a network port says to its device server and hears from it, as bytes in and bytes out:
// on an RFC 2217 port the agreement (the telnet options, the line settings and their answers,
// the purges), with TelnetReceiver as its first stage; on a raw TCP port the bytes as they are.
//
// It has no socket and no clock. Its driver feeds it what the server sends and the end of the
// connection, sends what it hands out, and waits for each step of an open at most as long as
// the step says; it ends the step once the step is over or that time has passed, and the
// protocol goes on to the next step, opens the line or fails.
class DeviceServerProtocol
{
public:
    enum class Framing { Rfc2217, Raw };
    // What an open waits for.
    enum class Step {
        None,     // nothing: the line is open, or the open failed
        Greeting, // the server's first words; on a raw port, a close that turns this client away
        Options,  // the telnet options agreed, or one of them refused
        Drain,    // what was written at the old speed leaving the server's line
        Settings, // the answers to the line settings
    };

    // The open of a new connection at a speed; its steps begin with the greeting.
    void begin(Framing framing, qint32 baud);
    // An open on the connection kept from the last one: the speed changes when it differs.
    void reopen(qint32 baud);
    // The port is closed while the connection stays. What the server sends now is nobody's.
    void close();

    // Bytes from the server, split anywhere.
    void receive(QByteArrayView bytes);
    // The connection is gone: the server closed it, or this side gave it up.
    void connectionEnded();

    Step step() const { return step_; }
    // The longest wait for the step, from nowMs on.
    std::chrono::milliseconds stepTime(qint64 nowMs) const;
    // The step's outcome is known before its time is up.
    bool stepOver() const;
    // Ends the step, once it is over or its time has passed.
    void endStep();
    bool lineOpen() const { return lineOpen_; }
    // Why the last open failed: the server turned this client away (ServerInUse, with what the
    // server said), or Other.
    const std::optional<OpenFailure>& failure() const { return failure_; }

    // Serial data from the server that the line has not read yet.
    qsizetype dataWaiting() const { return input_.size(); }
    QByteArray takeData(qsizetype most);
    // Serial data as it goes on the wire.
    QByteArray framed(QByteArrayView data) const;
    // count bytes of serial data went out at nowMs: they take the line's time at its speed.
    void written(qsizetype count, qint64 nowMs);
    // Throws away what was written and still waits in the server for the line, if anything may.
    void purgeOutput(qint64 nowMs);
    // Throws away the data received, and on RFC 2217 what is on its way up to the purge's answer.
    void purgeInput();

    // What to send to the server, a telnet command a message, in order.
    QList<QByteArray> takeOutgoing();
    // What to tell the wire trace: the line settings asked for and the server's answers.
    QStringList takeNotes();

private:
    bool rfc2217() const { return framing_ == Framing::Rfc2217; }
    bool agreed() const { return serverDoesComPort_ && binaryIn_ && binaryOut_; }
    void answer(const TelnetEvent& event);
    void answerComPort(const TelnetEvent& event);
    void deliver(QByteArrayView data);
    void offerOptions();
    void changeSpeed();
    void sendSettings();
    void sendComPort(quint8 command, const QByteArray& value);
    void openLine();
    void fail(OpenFailure::Kind kind, const QString& text);
    // The server closed the connection before the line opened: in use, when it said so.
    void failClosedWhileOpening();

    Framing framing_ = Framing::Rfc2217;
    Step step_ = Step::None;
    TelnetReceiver receiver_;
    qint32 baud_ = 0; // the speed the open asks for
    bool lineOpen_ = false;
    bool heardServer_ = false; // anything came on this connection
    bool connectionGone_ = false;
    std::optional<OpenFailure> failure_;
    QByteArray input_;    // serial data, not read yet
    QByteArray greeting_; // data of a connection that is not the open line, for a refusal's text
    QList<QByteArray> outgoing_;
    QStringList notes_;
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
