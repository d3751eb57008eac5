#pragma once

#include "ProgramRun.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zcv::test {

// git daemon on 127.0.0.1, a git server for one test: the bare repositories of a folder of its
// own, push enabled, on a free port that it keeps when started again. Stopped when the object
// goes. When the test fails, every start shows what the daemon wrote.
class GitDaemon
{
public:
    GitDaemon() = default;
    ~GitDaemon();
    GitDaemon(const GitDaemon&) = delete;
    GitDaemon& operator=(const GitDaemon&) = delete;

    // A bare repository "<name>.git" in the served folder.
    bool addRepository(const QString& name);
    // Starts the daemon and waits until it is ready. False, with the reason in error(), when it
    // is not.
    bool start(int timeoutMs = 10000);
    // Stops the daemon: a push then finds nobody at the port, as when the server is down.
    void stop();

    QString url(const QString& name) const;
    QString repository(const QString& name) const;
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<ProgramRun>> runs_;
    QString error_;
};

} // namespace zcv::test
