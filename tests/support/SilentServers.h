#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace zcv::test {

// Device servers on 127.0.0.1 that take every connection and never answer: a server that hangs,
// or a port set to raw where the utility speaks telnet. They take connections while the thread
// that made them runs its event loop (a test waiting for a program, a window), and count them.
class SilentServers final
{
public:
    // Listening once the constructor has returned.
    explicit SilentServers(int count);

    QList<quint16> ports() const { return ports_; }
    // "[Ports]" with COM1, COM2, ... at the servers as RFC 2217 addresses.
    QByteArray portsSection() const;
    // Connections open now, and the most that were open at once before the first one closed
    // (-1 while none has closed).
    int connected() const { return connected_; }
    int mostBeforeAClose() const { return mostBeforeAClose_; }

private:
    std::vector<std::unique_ptr<QTcpServer>> servers_;
    QList<quint16> ports_;
    int connected_ = 0;
    int mostAtOnce_ = 0;
    int mostBeforeAClose_ = -1;
};

} // namespace zcv::test
