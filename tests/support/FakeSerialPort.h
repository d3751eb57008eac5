#pragma once

#include "VirtualClock.h"
#include "link/SerialPort.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

namespace zcv::test {

// What the far end of a fake line sends back: bytes starting delayMs after what caused them.
struct PeerReply
{
    qint64 delayMs = 0;
    QByteArray bytes;
};

// The far end of a fake line: hears what the utility writes, answers in virtual time.
class Peer
{
public:
    virtual ~Peer() = default;
    virtual QList<PeerReply> hear(QByteArrayView bytes) = 0;
};

// An in-process serial port on the virtual clock. Bytes from the peer arrive one character
// time apart at the port's baud rate; every query of the input count is counted.
class FakeSerialPort final : public SerialPort, public TimedSource
{
public:
    explicit FakeSerialPort(VirtualClock& clock);

    void setPeer(Peer* peer) { peer_ = peer; }
    // Devices that fail to open, with the reason; every other device opens.
    void setOpenFailure(const QString& device, const QString& reason);
    // A device that fails to open for a reason of the given kind (systemText the reason).
    void setOpenFailure(const QString& device, const OpenFailure& failure);
    void setWriteFailure(bool fail) { failWrites_ = fail; }
    // Bytes that arrive now (delay 0) or later, independent of any request.
    void deliver(const QByteArray& bytes, qint64 delayMs = 0);
    // Bytes that arrive after this many further queries of the input count.
    void deliverAfterQueries(const QByteArray& bytes, qint64 queries);

    // Opens of these devices wait, as on a device server that takes the connection and never
    // answers, until they are let go (or the waiting line's clock shuts down).
    void holdOpens(const QStringList& devices);
    void letHeldOpensGo();
    // Opens waiting now, and the most that waited at once.
    int heldOpens() const;
    int mostHeldAtOnce() const;
    // Waits while device's opens are held; throws JobInterrupted once line shuts down. Safe
    // from any thread, as the probes' lines call it.
    void waitWhileHeld(const QString& device, const Clock& line);

    // Whether a probe of the device would open, and if not why, leaving the port as it is: a
    // probe runs on a line of its own, beside the line that holds this port. Counted among
    // opens(). Safe from any thread.
    Result<void> probe(const PortSettings& settings);

    Result<void> open(const PortSettings& settings) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    PortSettings settings() const override { return settings_; }
    QString errorString() const override { return error_; }
    void clearOutput() override { ++outputClears_; }
    void clearInput() override;
    bool write(const QByteArray& bytes) override;
    qint64 outputPending() override { return 0; }
    qint64 inputWaiting() override;
    QByteArray read() override;

    std::optional<qint64> nextDueMs() const override;

    // Everything written since the last takeWritten(), and every open made.
    QByteArray takeWritten();
    const QByteArray& written() const { return written_; }
    // Read once the lines that opened are quiet.
    const QList<PortSettings>& opens() const { return opens_; }
    qint64 inputQueries() const { return queries_; }
    int inputClears() const { return inputClears_; }
    int outputClears() const { return outputClears_; }

private:
    struct Pending
    {
        qint64 atUs;    // arrival in virtual microseconds, or
        qint64 atQuery; // arrival at this query count (-1 when timed)
        char byte;
    };
    bool arrived(const Pending& p) const;
    qint64 charTimeUs() const;

    VirtualClock& clock_;
    // What several lines reach at once: the opens' failures and record, and the held devices.
    mutable std::mutex openMutex_;
    std::condition_variable openHeld_;
    std::set<QString> heldDevices_;
    int held_ = 0;
    int mostHeld_ = 0;
    Peer* peer_ = nullptr;
    PortSettings settings_;
    bool open_ = false;
    bool failWrites_ = false;
    QString error_;
    QMap<QString, OpenFailure> openFailures_;
    std::deque<Pending> input_;
    qint64 lineFreeUs_ = 0;
    QByteArray written_;
    QByteArray unread_;
    QList<PortSettings> opens_;
    qint64 queries_ = 0;
    int inputClears_ = 0;
    int outputClears_ = 0;
};

// A peer that answers each CR-ended line from a function of that line.
class ScriptedPeer final : public Peer
{
public:
    using Script = std::function<QList<PeerReply>(const QByteArray& line)>;
    explicit ScriptedPeer(Script script) : script_(std::move(script)) {}
    QList<PeerReply> hear(QByteArrayView bytes) override;
    const QList<QByteArray>& lines() const { return lines_; }

private:
    Script script_;
    QByteArray pending_;
    QList<QByteArray> lines_;
};

} // namespace zcv::test
