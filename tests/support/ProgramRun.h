#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zcv::test {

// How a program run ended: its exit code (-1 when it did not end in time or crashed) and what
// it wrote.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end with no input (a question finds the end of input).
inline Run runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 10000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace zcv::test
