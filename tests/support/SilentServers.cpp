#include "SilentServers.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace zcv::test {

SilentServers::SilentServers(int count) : count_(count)
{
    start();
    std::unique_lock lock(mutex_);
    listening_.wait(lock, [this] { return ready_; });
}

SilentServers::~SilentServers()
{
    quit();
    wait();
}

QByteArray SilentServers::portsSection() const
{
    QByteArray section = "[Ports]\r\n";
    for (qsizetype i = 0; i < ports_.size(); ++i) {
        section +=
            QStringLiteral("COM%1=rfc2217://127.0.0.1:%2\r\n").arg(i + 1).arg(ports_[i]).toLatin1();
    }
    return section;
}

int SilentServers::connected() const
{
    const std::lock_guard lock(mutex_);
    return connected_;
}

int SilentServers::mostBeforeAClose() const
{
    const std::lock_guard lock(mutex_);
    return mostBeforeAClose_;
}

void SilentServers::run()
{
    std::vector<std::unique_ptr<QTcpServer>> servers;
    QList<quint16> ports;
    for (int i = 0; i < count_; ++i) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost)) {
            qFatal("cannot listen on 127.0.0.1: %s", qPrintable(server->errorString()));
        }
        QTcpServer* s = server.get();
        QObject::connect(s, &QTcpServer::newConnection, s, [this, s] {
            while (QTcpSocket* client = s->nextPendingConnection()) {
                {
                    const std::lock_guard lock(mutex_);
                    mostAtOnce_ = qMax(mostAtOnce_, ++connected_);
                }
                QObject::connect(client, &QTcpSocket::disconnected, client, [this, client] {
                    {
                        const std::lock_guard lock(mutex_);
                        if (mostBeforeAClose_ < 0) {
                            mostBeforeAClose_ = mostAtOnce_;
                        }
                        --connected_;
                    }
                    client->deleteLater();
                });
            }
        });
        ports.append(s->serverPort());
        servers.push_back(std::move(server));
    }
    {
        const std::lock_guard lock(mutex_);
        ports_ = ports;
        ready_ = true;
        listening_.notify_all();
    }
    exec();
}

} // namespace zcv::test
