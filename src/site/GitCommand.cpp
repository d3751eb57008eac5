#include "GitCommand.h"

#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
// CREATE_NO_WINDOW of <windows.h>, whose macros would reach the other files of a unity batch.
constexpr unsigned long GitCreateNoWindow = 0x08000000;
#endif

namespace zcv {

QString GitOutput::reason() const
{
    if (!notStarted.isEmpty()) {
        return notStarted;
    }
    QStringList said;
    for (const QString& line : QString::fromUtf8(err).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("hint:"))) {
            said.append(trimmed);
        }
    }
    if (!said.isEmpty()) {
        return said.join(u' ');
    }
    return exitCode < 0 ? QStringLiteral("git was stopped")
                        : QStringLiteral("git ended with exit status %1").arg(exitCode);
}

GitCommand::GitCommand(QString program, QProcessEnvironment environment, QString folder,
                       QObject* parent)
    : QObject(parent), program_(std::move(program)), environment_(std::move(environment)),
      folder_(std::move(folder))
{}

GitCommand::~GitCommand()
{
    if (process_) {
        process_->disconnect(this);
        process_->kill();
    }
}

void GitCommand::run(const QStringList& arguments, std::function<void(const GitOutput&)> done,
                     const QByteArray& input)
{
    auto* process = new QProcess(this);
    process_ = process;
    done_ = std::move(done);
    process->setProgram(program_);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment_);
    process->setWorkingDirectory(folder_);
#ifdef Q_OS_UNIX
    // A session of its own, without the terminal: neither git nor ssh can stop to ask there
    // for a password or a host key, and Ctrl+C reaches zcv, which decides what stops.
    process->setChildProcessModifier([] { (void)::setsid(); });
#endif
#ifdef Q_OS_WIN
    // No console window flashing up beside the window for each command.
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= GitCreateNoWindow; });
#endif
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                GitOutput output;
                output.exitCode = status == QProcess::NormalExit ? exitCode : -1;
                output.out = process->readAllStandardOutput();
                output.err = process->readAllStandardError();
                ended(process, output);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            GitOutput output;
            output.notStarted =
                QStringLiteral("%1 did not start: %2").arg(program_, process->errorString());
            ended(process, output);
        }
    });
    process->start();
    if (process_ != process) {
        return; // it did not start, and done has been told
    }
    if (!input.isEmpty()) {
        process->write(input);
    }
    process->closeWriteChannel();
}

void GitCommand::stop()
{
    if (process_) {
        process_->kill();
    }
}

void GitCommand::ended(QProcess* process, GitOutput output)
{
    if (process != process_) {
        return; // its end was told already
    }
    process_ = nullptr;
    process->deleteLater();
    // done may run the next command, which sets done_ anew.
    const auto done = std::exchange(done_, {});
    done(output);
}

} // namespace zcv
