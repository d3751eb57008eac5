#pragma once

#include "app/LineSession.h"
#include "link/SerialPort.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace zcv::test {

// Counts the calls on a test's port that came from another thread than the one that made the
// session's port: the session's line thread. A test's doubles stay its own; the session gets
// a forwarder to them, made on the line thread as a real port is.
struct PortThreads
{
    std::atomic<int> calls = 0;
    std::atomic<int> offLine = 0; // calls from any other thread
};

class PortOnLine final : public SerialPort
{
public:
    PortOnLine(SerialPort& inner, PortThreads* threads)
        : inner_(inner), threads_(threads), line_(QThread::currentThread())
    {}

    bool open(const PortSettings& settings) override { return note(), inner_.open(settings); }
    void close() override
    {
        note();
        inner_.close();
    }
    bool isOpen() const override { return note(), inner_.isOpen(); }
    PortSettings settings() const override { return note(), inner_.settings(); }
    QString errorString() const override { return note(), inner_.errorString(); }
    OpenFailure openFailure() const override { return note(), inner_.openFailure(); }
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
    PortThreads* threads_;
    QThread* line_;
};

// The session's port factory for a test's port.
inline LineSession::PortFactory portOnLine(SerialPort& port, PortThreads* threads = nullptr)
{
    return [&port, threads](Clock&) { return std::make_unique<PortOnLine>(port, threads); };
}

} // namespace zcv::test
