/*
 * Runs git daemon as a child program that serves the bare repositories of a temporary folder on
 * the loopback address. Git makes the repositories directly in that folder, so they can be added
 * before or after a start. Each start appends a run to the list, and stop() ends the last one.
 */
#include "GitDaemon.h"

#include "DeviceServer.h"
#include "GitRepository.h"

#include <QDir>

namespace zcv::test {

GitDaemon::~GitDaemon()
{
    stop();
}

bool GitDaemon::addRepository(const QString& name)
{
    return makeBareRepository(repository(name));
}

QString GitDaemon::url(const QString& name) const
{
    return QStringLiteral("git://127.0.0.1:%1/%2.git").arg(port_).arg(name);
}

QString GitDaemon::repository(const QString& name) const
{
    return QDir(dir_.path()).filePath(name + QStringLiteral(".git"));
}

bool GitDaemon::start(int timeoutMs)
{
    // Picked at the first start and then kept, so that a url() handed out stays right after a stop
    // and a new start. Before the first start, url() holds port 0.
    if (port_ == 0) {
        port_ = DeviceServer::freePort();
    }
    runs_.push_back(std::make_unique<ProgramRun>(
        gitProgram(),
        QStringList{QStringLiteral("daemon"), QStringLiteral("--verbose"),
                    QStringLiteral("--reuseaddr"), QStringLiteral("--listen=127.0.0.1"),
                    QStringLiteral("--port=%1").arg(port_),
                    QStringLiteral("--base-path=") + dir_.path(), QStringLiteral("--export-all"),
                    QStringLiteral("--enable=receive-pack"), dir_.path()}));
    ProgramRun& daemon = *runs_.back();
    if (!daemon.start()) {
        error_ = QStringLiteral("git daemon did not start (see its output)");
        return false;
    }
    // Said once it listens.
    if (!daemon.waitFor([&] { return daemon.run().err.contains(QLatin1String("Ready to rumble")); },
                        QStringLiteral("\"Ready to rumble\""), timeoutMs)) {
        error_ = QStringLiteral("git daemon did not get ready (see its output)");
        daemon.stop();
        return false;
    }
    return true;
}

void GitDaemon::stop()
{
    if (!runs_.empty()) {
        runs_.back()->stop();
    }
}

} // namespace zcv::test
