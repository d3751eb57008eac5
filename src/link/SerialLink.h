#pragma once

#include "Clock.h"
#include "CommandReply.h"
#include "Result.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace zcv {

// How the backup, the restore and the compare exchange their commands: paced, waiting the whole
// command wait for every reply as the controller is promised, or fast, taking each reply as soon
// as it is complete. The mix log and the upgrade are always paced.
enum class TransferMode { Paced, Fast };

// The one serial line to the controller: which port it is on, how it is opened, and the
// request/reply exchange that every line command goes through.
class SerialLink
{
public:
    using PortNamer = std::function<QString(int portNumber)>;

    SerialLink(SerialPort& port, Clock& clock, PortNamer namer);

    SerialPort& port() { return port_; }
    Clock& clock() { return clock_; }

    // The chosen port, 1 to 10; 0 until one is chosen.
    int comPortNumber() const { return comPortNumber_; }
    void setComPortNumber(int n) { comPortNumber_ = n; }
    QString deviceFor(int portNumber) const { return namer_(portNumber); }

    // (Re)opens the port on comPortNumber(): 19200 baud selects "19200,N,8,1", any other value
    // "9600,N,8,1"; mode "Text" (exactly) selects text input. Both buffers are empty after a
    // successful open. On failure the port stays closed: PortFailed, with the port's text and
    // what its device told (the failure's port).
    Result<void> OpenComPort(qint32 baud, qint16 inputLength, const QString& mode,
                             qint32 inputBufferSize);
    // The standing settings between jobs: 9600 baud, text mode, input length 1, buffer 1024.
    Result<void> openStanding() { return OpenComPort(9600, 1, QStringLiteral("Text"), 1024); }

    // Sends one command line (CR appended) and collects one reply line, ended by its CR. Line
    // feeds are dropped from the reply. A closed or failing port gives PortGone at once.
    CommandReply SendCommand(const QByteArray& command, qint64 waitMs);

    // The fast exchange: the same line out, and the reply taken as soon as its CR arrives.
    // waitMs is the deadline for the reply to begin; once it has begun, a pause between two
    // characters longer than FastCharGapBound ends it as stalled. A complete reply is followed
    // by the settling gap (Timing.h) before the call returns.
    CommandReply SendCommandFast(const QByteArray& command, qint64 waitMs);

    // The exchange of the running transfer job: SendCommand when paced; when fast,
    // SendCommandFast, and a reply missing there is asked for once more with SendCommand.
    CommandReply transferCommand(const QByteArray& command, qint64 waitMs);
    TransferMode transferMode() const { return transferMode_; }

    // Waits at least ms milliseconds, keeping the window alive.
    void WaitMs(qint64 ms) { clock_.waitMs(ms); }

    // Blocks without pumping events until the port has handed every written byte to the line;
    // PortFailed when the line stopped taking bytes.
    Result<void> drainOutput();

    // Added to a deadline that decides that a reply is missing: NetworkReplyMargin on a network
    // port, else nothing.
    qint64 replyMarginMs() const;

    // The unit may go on sending what nobody asked for any more (a stopped mix log download):
    // letUnaskedInputEnd(), called before the next job, then throws it away until the line
    // has been quiet for UnaskedInputQuiet (a whole MixLogWindow at most). Nothing otherwise.
    void expectUnaskedInput() { unaskedInput_ = true; }
    void letUnaskedInputEnd();

private:
    friend class TransferModeScope;
    // Discards what waits in both buffers and sends the command line with its CR; false when
    // the port is closed or does not take it (the reply is missing then: PortGone).
    bool sendLine(const QByteArray& command);
    // Takes the characters that have arrived; true once a CR ended the reply. A reply that
    // grows past MaxReplyLength without a CR sets overlong.
    bool collectArrived(QByteArray& reply, bool& overlong);

    SerialPort& port_;
    Clock& clock_;
    PortNamer namer_;
    int comPortNumber_ = 0;
    TransferMode transferMode_ = TransferMode::Paced;
    bool unaskedInput_ = false;
};

// The transfer mode of one job: set on the link while the job runs, and put back as it was
// when the job ends, however it ends.
class TransferModeScope
{
public:
    TransferModeScope(SerialLink& link, TransferMode mode)
        : link_(link), previous_(link.transferMode_)
    {
        link_.transferMode_ = mode;
    }
    ~TransferModeScope() { link_.transferMode_ = previous_; }
    TransferModeScope(const TransferModeScope&) = delete;
    TransferModeScope& operator=(const TransferModeScope&) = delete;

private:
    SerialLink& link_;
    TransferMode previous_;
};

} // namespace zcv
