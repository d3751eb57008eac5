/*
 * Accepts loopback connections and leaves them unanswered, counting each as it arrives and as it
 * disconnects. The peak is frozen at the first close.
 */
#include "SilentServers.h"

#include <QTcpSocket>

namespace zcv::test {

SilentServers::SilentServers(int count)
{
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<QTcpServer>();
        // With no port given, the system picks a free one, read back below through serverPort().
        if (!server->listen(QHostAddress::LocalHost)) {
            qFatal("cannot listen on 127.0.0.1: %s", qPrintable(server->errorString()));
        }
        QTcpServer* s = server.get();
        // The handlers capture this, so the object must stay at its address while servers live.
        QObject::connect(s, &QTcpServer::newConnection, s, [this, s] {
            while (QTcpSocket* client = s->nextPendingConnection()) {
                mostAtOnce_ = qMax(mostAtOnce_, ++connected_);
                QObject::connect(client, &QTcpSocket::disconnected, client, [this, client] {
                    // With three open at the first close this stays 3, even if five are open
                    // later.
                    if (mostBeforeAClose_ < 0) {
                        mostBeforeAClose_ = mostAtOnce_;
                    }
                    --connected_;
                    client->deleteLater();
                });
            }
        });
        ports_.append(s->serverPort());
        servers_.push_back(std::move(server));
    }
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

} // namespace zcv::test
