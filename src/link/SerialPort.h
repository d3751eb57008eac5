#pragma once

#include "OpenFailure.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace zcv {

// What one open of the port asks for. The line settings are kept as the controller's
// manuals write them ("9600,N,8,1"); input mode and lengths follow the classic serial
// control the controller's tools were built around.
struct PortSettings
{
    QString device;             // resolved device name ("COM3", "/dev/ttyUSB0", ...)
    QString lineSettings;       // "9600,N,8,1" or "19200,N,8,1"
    bool textMode = true;       // text or binary input mode
    qint16 inputLength = 1;     // characters handed out by one read; 0 = all waiting
    qint16 inputBufferSize = 0; // room for received characters nobody has read yet
    // Only to see whether the port opens: a device server is given a short time to answer.
    bool probe = false;

    qint32 baudRate() const { return lineSettings.section(',', 0, 0).toInt(); }
    bool operator==(const PortSettings&) const = default;
};

// The one seam through which every byte to and from the controller passes.
// The real adapter drives QSerialPort; tests drive an in-process double.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Opens the device with the settings. A failure (PortFailed) says why in its text and
    // carries what the device told (its port: whose the device is, what the system said).
    // Opening an open port closes it first.
    virtual Result<void> open(const PortSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual PortSettings settings() const = 0;
    // Why the port stopped working since it opened: a write it refused, a device that went
    // away, a server that ended the connection.
    virtual QString errorString() const = 0;

    virtual void clearOutput() = 0;
    virtual void clearInput() = 0;
    // Queues bytes for sending; returns false when the port refused them.
    virtual bool write(const QByteArray& bytes) = 0;
    // Characters written but not yet handed to the line. Each call pushes what it can.
    virtual qint64 outputPending() = 0;
    // Characters received and waiting to be read. Each call is a real query of the port:
    // it picks up what the line delivered since the last call.
    virtual qint64 inputWaiting() = 0;
    // Reads at most the input length of characters (all waiting when it is 0).
    virtual QByteArray read() = 0;
    // While held, characters that arrive wake nobody: they gather in the port until
    // inputWaiting() picks them up. For a reader that reads what came at intervals, rather than
    // being woken by every character. Opening or closing the port lets go.
    virtual void holdInput(bool held) { Q_UNUSED(held); }

    // A port on a device server reached over the network: its replies come later than on a
    // local line, and what it does besides the bytes (connecting, changing the line's settings)
    // is told to the note sink, for the wire trace.
    virtual bool overNetwork() const { return false; }
    // A raw network port passes bytes at whatever speed its server is set to: the utility
    // cannot change the line's settings.
    virtual bool speedFixed() const { return false; }
    // The device server ended the connection while the port was open; errorString() says so.
    virtual bool connectionLost() const { return false; }
    virtual void setNoteSink(std::function<void(const QString&)> sink) { Q_UNUSED(sink); }
};

} // namespace zcv
