/*
 * Simulates a serial line inside the process. Bytes for the reader wait in one queue, stamped with
 * an arrival time in virtual microseconds or with a poll count, and move to the unread buffer when
 * the input count is asked for. A write hands its bytes to the peer, whose replies go back into
 * that queue. Opening goes through the same probe that other threads may call, so one mutex guards
 * the failures, the record of opens and the held devices. The rest of the state has no lock and
 * must stay with one thread at a time.
 */
#include "FakeSerialPort.h"

namespace zcv::test {

FakeSerialPort::FakeSerialPort(VirtualClock& clock) : clock_(clock)
{
    clock_.addSource(this);
}

void FakeSerialPort::setOpenFailure(const QString& device, const QString& reason)
{
    OpenFailure failure;
    failure.systemText = reason;
    setOpenFailure(device, failure);
}

void FakeSerialPort::setOpenFailure(const QString& device, const OpenFailure& failure)
{
    const std::lock_guard lock(openMutex_);
    openFailures_.insert(device, failure);
}

void FakeSerialPort::holdOpens(const QStringList& devices)
{
    const std::lock_guard lock(openMutex_);
    heldDevices_.insert(devices.begin(), devices.end());
}

void FakeSerialPort::letHeldOpensGo()
{
    const std::lock_guard lock(openMutex_);
    heldDevices_.clear();
    openHeld_.notify_all();
}

int FakeSerialPort::heldOpens() const
{
    const std::lock_guard lock(openMutex_);
    return held_;
}

int FakeSerialPort::mostHeldAtOnce() const
{
    const std::lock_guard lock(openMutex_);
    return mostHeld_;
}

void FakeSerialPort::waitWhileHeld(const QString& device, const Clock& line)
{
    std::unique_lock lock(openMutex_);
    if (heldDevices_.count(device) == 0) {
        return;
    }
    // The count goes up within the comparison, so this wait is included: with two already waiting,
    // a third makes both numbers at least 3.
    mostHeld_ = qMax(mostHeld_, ++held_);
    // A shutdown wakes nobody here: looked at every few milliseconds, which a double may do.
    while (heldDevices_.count(device) > 0 && !line.shuttingDown()) {
        openHeld_.wait_for(lock, std::chrono::milliseconds(5));
    }
    // Counted out before the throw, so that an interrupted wait does not stay in heldOpens().
    --held_;
    if (line.shuttingDown()) {
        throw JobInterrupted();
    }
}

Result<void> FakeSerialPort::probe(const PortSettings& settings)
{
    const std::lock_guard lock(openMutex_);
    // Recorded before the failure is looked up, so a refused open is in the list too.
    opens_.append(settings);
    if (const auto it = openFailures_.constFind(settings.device); it != openFailures_.cend()) {
        return Failure{FailureKind::PortFailed,
                       QStringLiteral("cannot open %1: %2").arg(settings.device, it->systemText),
                       *it};
    }
    return {};
}

Result<void> FakeSerialPort::open(const PortSettings& settings)
{
    const Result<void> opened = probe(settings);
    settings_ = settings;
    open_ = opened.ok();
    error_ = opened ? QString() : opened.text();
    return opened;
}

qint64 FakeSerialPort::charTimeUs() const
{
    const qint32 baud = settings_.baudRate() > 0 ? settings_.baudRate() : 9600;
    // At 9600 baud this is 1041 microseconds, rounded down.
    return 10'000'000 / baud; // start, 8 data and stop bit
}

bool FakeSerialPort::arrived(const Pending& p) const
{
    return p.atQuery >= 0 ? queries_ >= p.atQuery : p.atUs <= clock_.nowMs() * 1000;
}

void FakeSerialPort::deliver(const QByteArray& bytes, qint64 delayMs)
{
    // A delivery starts no earlier than the last queued one ends. At 9600 baud and time 0, two
    // bytes arrive at 1041 and 2082; a further one with a delay of 1 ms starts from 2082, not
    // 1000.
    qint64 at = qMax(clock_.nowMs() * 1000 + delayMs * 1000, lineFreeUs_);
    for (const char c : bytes) {
        at += charTimeUs();
        input_.push_back({at, -1, c});
    }
    lineFreeUs_ = at;
}

void FakeSerialPort::deliverAfterQueries(const QByteArray& bytes, qint64 queries)
{
    for (const char c : bytes) {
        // With 5 queries made and 3 asked for, the bytes are there at the 8th query, all at once
        // and without character times.
        input_.push_back({0, queries_ + queries, c});
    }
}

void FakeSerialPort::clearInput()
{
    ++inputClears_;
    unread_.clear();
    // Bytes promised after a number of polls are a late reply: by the time anyone clears the
    // buffer again they have long arrived, so they go too.
    while (!input_.empty() && (arrived(input_.front()) || input_.front().atQuery >= 0)) {
        input_.pop_front();
    }
}

bool FakeSerialPort::write(const QByteArray& bytes)
{
    if (!open_ || failWrites_) {
        error_ = QStringLiteral("cannot write to %1").arg(settings_.device);
        return false;
    }
    written_ += bytes;
    if (peer_) {
        for (const PeerReply& r : peer_->hear(bytes)) {
            deliver(r.bytes, r.delayMs);
        }
    }
    return true;
}

qint64 FakeSerialPort::inputWaiting()
{
    ++queries_;
    if (!open_) {
        return 0;
    }
    // Looks at the front alone, so a byte never overtakes one queued before it.
    while (!input_.empty() && arrived(input_.front())) {
        unread_.append(input_.front().byte);
        input_.pop_front();
    }
    return unread_.size();
}

QByteArray FakeSerialPort::read()
{
    inputWaiting();
    --queries_; // a read is not a query of the count
    const qsizetype n = settings_.inputLength > 0 ? settings_.inputLength : unread_.size();
    const QByteArray out = unread_.left(n);
    unread_.remove(0, out.size());
    return out;
}

std::optional<qint64> FakeSerialPort::nextDueMs() const
{
    for (const Pending& p : input_) {
        if (p.atQuery < 0) {
            // Rounded up: a byte due at 1041 microseconds gives 2 ms, because at 1 ms arrived()
            // would still say no.
            return (p.atUs + 999) / 1000;
        }
    }
    return std::nullopt;
}

QByteArray FakeSerialPort::takeWritten()
{
    QByteArray out;
    out.swap(written_);
    return out;
}

QList<PeerReply> ScriptedPeer::hear(QByteArrayView bytes)
{
    QList<PeerReply> out;
    for (const char c : bytes) {
        if (c == '\r') {
            lines_.append(pending_);
            // The script gets the line without its carriage return; an unfinished line waits in
            // pending_ for the next call.
            out += script_(pending_);
            pending_.clear();
        } else {
            pending_.append(c);
        }
    }
    return out;
}

} // namespace zcv::test
