#include "DeviceServer.h"

#include "StopProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace zcv::test {
namespace {

bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool up = probe.waitForConnected(200);
    probe.abort();
    return up;
}

} // namespace

DeviceServer::DeviceServer(QString device, QString options)
    : device_(std::move(device)), options_(std::move(options))
{}

DeviceServer::~DeviceServer()
{
    stop();
}

quint16 DeviceServer::freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString DeviceServer::rfc2217Address() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfc2217Port_);
}

QString DeviceServer::rawAddress() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort_);
}

bool DeviceServer::start(int timeoutMs)
{
    rfc2217Port_ = freePort();
    rawPort_ = freePort();
    while (rawPort_ == rfc2217Port_) {
        rawPort_ = freePort();
    }
    // The line starts at 9600 baud, as the controller's. A second client is turned away, not
    // let in by kicking the first.
    const QString connection = QStringLiteral("connection: &%1\n"
                                              "    accepter: %2,127.0.0.1,%3\n"
                                              "    connector: serialdev,%4,9600n81,local\n"
                                              "    options:\n"
                                              "      kickolduser: false\n"
                                              "%5");
    const QString config =
        QStringLiteral("%YAML 1.1\n---\n") +
        connection.arg(QStringLiteral("rfc2217"), QStringLiteral("telnet(rfc2217),tcp"))
            .arg(rfc2217Port_)
            .arg(device_, options_) +
        connection.arg(QStringLiteral("raw"), QStringLiteral("tcp"))
            .arg(rawPort_)
            .arg(device_, options_);
    const QString configPath = dir_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    file.close();

    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program(), {QStringLiteral("-n"), QStringLiteral("-c"), configPath,
                               QStringLiteral("-P"), dir_.filePath(QStringLiteral("ser2net.pid"))});
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program(), process_.errorString());
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!(accepts(rfc2217Port_) && accepts(rawPort_))) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("%1 does not listen on ports %2 and %3: %4")
                         .arg(program())
                         .arg(rfc2217Port_)
                         .arg(rawPort_)
                         .arg(QString::fromLocal8Bit(process_.readAll()));
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void DeviceServer::stop()
{
    stopProcess(process_);
}

} // namespace zcv::test
