#pragma once

#include "FakeSerialPort.h"

#include "app/LineSession.h"
#include "link/SerialPort.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace zcv::test {

// Counts the calls on a test's port that came from another thread than the one that made the
// session's port: the session's line thread. A test's doubles stay its own; the session gets
// a forwarder to them, made on the line thread as a real port is. The session's probes make
// forwarders of their own, on lines of their own: on a fake port, a probe's open leaves the port
// as the session's line has it, and waits as the fake holds that device's opens.
struct PortThreads
{
    std::atomic<int> calls = 0;
    std::atomic<int> offLine = 0; // calls from any other thread
};

class PortOnLine final : public SerialPort
{
public:
    PortOnLine(SerialPort& inner, PortThreads* threads, const Clock& clock)
        : inner_(inner), fake_(dynamic_cast<FakeSerialPort*>(&inner)), threads_(threads),
          clock_(clock), line_(QThread::currentThread())
    {}

    Result<void> open(const PortSettings& settings) override
    {
        note();
        if (fake_) {
            fake_->waitWhileHeld(settings.device, clock_);
        }
        probing_ = fake_ && settings.probe;
        if (probing_) {
            const Result<void> probed = fake_->probe(settings);
            probeOpen_ = probed.ok();
            return probed;
        }
        return inner_.open(settings);
    }
    void close() override
    {
        note();
        if (probing_) {
            probeOpen_ = false;
            return;
        }
        inner_.close();
    }
    bool isOpen() const override { return note(), probing_ ? probeOpen_ : inner_.isOpen(); }
    PortSettings settings() const override { return note(), inner_.settings(); }
    QString errorString() const override
    {
        return note(), probing_ ? QString() : inner_.errorString();
    }
    void clearOutput() override
    {
        note();
        inner_.clearOutput();
    }
    void clearInput() override
    {
        note();
        inner_.clearInput();
    }
    bool write(const QByteArray& bytes) override { return note(), inner_.write(bytes); }
    qint64 outputPending() override { return note(), inner_.outputPending(); }
    qint64 inputWaiting() override { return note(), inner_.inputWaiting(); }
    QByteArray read() override { return note(), inner_.read(); }
    void holdInput(bool held) override
    {
        note();
        inner_.holdInput(held);
    }
    bool overNetwork() const override { return note(), inner_.overNetwork(); }
    bool speedFixed() const override { return note(), inner_.speedFixed(); }
    bool connectionLost() const override { return note(), inner_.connectionLost(); }
    void setNoteSink(std::function<void(const QString&)> sink) override
    {
        note();
        inner_.setNoteSink(std::move(sink));
    }

private:
    void note() const
    {
        if (threads_) {
            ++threads_->calls;
            if (QThread::currentThread() != line_) {
                ++threads_->offLine;
            }
        }
    }

    SerialPort& inner_;
    FakeSerialPort* fake_;
    PortThreads* threads_;
    const Clock& clock_;
    QThread* line_;
    bool probing_ = false; // the last open was a probe's
    bool probeOpen_ = false;
};

// The session's port factory for a test's port.
inline LineSession::PortFactory portOnLine(SerialPort& port, PortThreads* threads = nullptr)
{
    return [&port, threads](Clock& clock) {
        return std::make_unique<PortOnLine>(port, threads, clock);
    };
}

} // namespace zcv::test
