#pragma once

#include <QByteArray>
#include <QList>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace zcv::test {

// Device servers on 127.0.0.1 that take every connection and never answer: a server that hangs,
// or a port set to raw where the utility speaks telnet. They run on a thread of their own, so that
// they take connections whatever the thread that made them does, and count the connections.
class SilentServers final : public QThread
{
public:
    // Listening once the constructor has returned.
    explicit SilentServers(int count);
    ~SilentServers() override;

    QList<quint16> ports() const { return ports_; }
    // "[Ports]" with COM1, COM2, ... at the servers as RFC 2217 addresses.
    QByteArray portsSection() const;
    // Connections open now, and the most that were open at once before the first one closed
    // (-1 while none has closed).
    int connected() const;
    int mostBeforeAClose() const;

protected:
    void run() override;

private:
    const int count_;
    QList<quint16> ports_;
    mutable std::mutex mutex_;
    std::condition_variable listening_;
    bool ready_ = false;
    int connected_ = 0;
    int mostAtOnce_ = 0;
    int mostBeforeAClose_ = -1;
};

} // namespace zcv::test
