#pragma once

#include "SerialPort.h"
#include "WireTrace.h"

#include <memory>

namespace zcv {

// A port that passes everything on to another and, while a trace is set, writes every byte both
// ways and every open, close and clearing of a buffer to it. The front ends put it between their
// port and the link; no job knows it is there. Without a trace it only passes calls on.
//
// Bytes the utility reads one after another, while more are waiting, were there together: they
// go on one line, stamped with the time of the first read. A clearing of the input first reads
// what is waiting, so the trace shows the bytes it throws away. What a network port does besides
// the bytes (connecting, the line settings asked for and answered) goes in as events.
class TracedPort final : public SerialPort
{
public:
    explicit TracedPort(SerialPort& inner);
    ~TracedPort() override;
    TracedPort(const TracedPort&) = delete;
    TracedPort& operator=(const TracedPort&) = delete;

    // Traces into trace from now on, ending an earlier trace; nullptr stops tracing.
    void setTrace(std::unique_ptr<WireTrace> trace);
    const WireTrace* trace() const { return trace_.get(); }

    // Bytes handed to the port, and bytes read from it, since it was made; traced or not. A
    // front end tells from them whether the unit said anything at all during a job.
    qint64 bytesWritten() const { return bytesWritten_; }
    qint64 bytesRead() const { return bytesRead_; }

    Result<void> open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return inner_.isOpen(); }
    PortSettings settings() const override { return inner_.settings(); }
    QString errorString() const override { return inner_.errorString(); }

    void clearOutput() override;
    void clearInput() override;
    bool write(const QByteArray& bytes) override;
    qint64 outputPending() override;
    qint64 inputWaiting() override;
    QByteArray read() override;
    void holdInput(bool held) override { inner_.holdInput(held); }
    bool overNetwork() const override { return inner_.overNetwork(); }
    bool speedFixed() const override { return inner_.speedFixed(); }
    bool connectionLost() const override { return inner_.connectionLost(); }

private:
    // Writes the bytes read together so far as one line.
    void endReceivedLine();
    // Notes a port that the system closed under the utility (the device went away).
    void noticeLoss();
    // Reads whatever is waiting, so that the trace can show what a clear or close throws away.
    QByteArray takeWaiting();

    SerialPort& inner_;
    std::unique_ptr<WireTrace> trace_;
    QByteArray received_; // read together, not yet written to the trace
    qint64 receivedAtUs_ = 0;
    bool wasOpen_ = false;
    qint64 bytesWritten_ = 0;
    qint64 bytesRead_ = 0;
};

} // namespace zcv
