#pragma once

#include <QProcess>

namespace zcv::test {

// Ends a helper program the tests started: asked first, so that it can clean up, then killed.
inline void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace zcv::test
