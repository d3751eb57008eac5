#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

class QProcess;

namespace zcv {

// What a git command gave back once it ended.
struct GitOutput
{
    int exitCode = -1; // -1: it did not start, crashed or was stopped
    QByteArray out;
    QByteArray err;
    QString notStarted; // why it did not start

    bool succeeded() const { return exitCode == 0; }
    // Why it failed, in git's own words on one line: its standard error without the hints.
    QString reason() const;
};

// git, run as a program with an argument list (never through a shell) in a folder and an
// environment given once, one command at a time, on the thread that made it: run() returns at
// once and its done comes from that thread's event loop, so that no front end waits for git.
class GitCommand final : public QObject
{
    Q_OBJECT
public:
    GitCommand(QString program, QProcessEnvironment environment, QString folder,
               QObject* parent = nullptr);
    // A git still running is killed, and its done never comes.
    ~GitCommand() override;

    // input goes to git's standard input, which is then closed.
    void run(const QStringList& arguments, std::function<void(const GitOutput&)> done,
             const QByteArray& input = {});
    // Kills the git that runs; its done comes with exit code -1.
    void stop();
    bool running() const { return process_ != nullptr; }

private:
    void ended(QProcess* process, GitOutput output);

    QString program_;
    QProcessEnvironment environment_;
    QString folder_;
    QProcess* process_ = nullptr;
    std::function<void(const GitOutput&)> done_;
};

} // namespace zcv
