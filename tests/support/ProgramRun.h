#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zcv::test {

// How a program run ended: its exit code (-1 when it did not end in time or crashed) and what
// it wrote.
struct Run
{
    int exitCode = -1;
    QString out; // with Output::Merged, standard error too, as it came
    QString err;
    qint64 elapsedMs = 0;
};

// Whether standard error is kept apart or interleaved with standard output, as on a screen.
enum class Output { Separate, Merged };

// Runs a program to its end with no input (a question finds the end of input).
inline Run runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 10000, Output output = Output::Separate)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (output == Output::Merged) {
        p.setProcessChannelMode(QProcess::MergedChannels);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    p.start(program, arguments);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.elapsedMs = elapsed.elapsed();
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace zcv::test
