/*
 * Runs ser2net for a test: start picks two free ports, writes a configuration with one connection
 * for each, launches the program and waits for its pid file. The configuration and pid file live
 * in the object's temporary folder. The addresses are built from the ports of the latest start, so
 * they are of use only after it has returned true.
 */
#include "DeviceServer.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTcpServer>

namespace zcv::test {

DeviceServer::DeviceServer(QString device, QString options)
    : device_(std::move(device)), options_(std::move(options))
{}

DeviceServer::~DeviceServer()
{
    // Runs before the members go, so the server ends while its folder still exists.
    stop();
}

quint16 DeviceServer::freePort()
{
    QTcpServer server;
    // Port 0 lets the system choose. The port is free again when server goes out of scope, so
    // another program could take it before ser2net does.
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
    // The first port is no longer held, so the system may hand out the same number twice.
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
    // Flushes the text to disk before ser2net reads it.
    file.close();

    // ser2net writes its pid file once it listens on every port of its configuration; the
    // watcher's news of the folder wakes the wait for it.
    const QString pidFile = dir_.filePath(QStringLiteral("ser2net.pid"));
    // A pid file left by an earlier start would end the wait below at once.
    QFile::remove(pidFile);
    const QFileSystemWatcher watcher({dir_.path()});
    process_ = std::make_unique<ProgramRun>(program(),
                                            QStringList{QStringLiteral("-n"), QStringLiteral("-c"),
                                                        configPath, QStringLiteral("-P"), pidFile});
    process_->run().showFile(configPath);
    if (!process_->start()) {
        error_ = QStringLiteral("%1 did not start (see its output)").arg(program());
        return false;
    }
    if (!process_->waitFor([&] { return QFileInfo::exists(pidFile); },
                           QStringLiteral("its pid file, written once it listens"), timeoutMs)) {
        error_ = QStringLiteral("%1 wrote no pid file (see its output)").arg(program());
        // A server that started but never reported must not keep running after a failed start.
        stop();
        return false;
    }
    return true;
}

void DeviceServer::stop()
{
    if (process_) {
        process_->stop();
    }
}

} // namespace zcv::test
