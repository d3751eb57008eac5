// Not a test: backs up a recipe through QSerialPort from a zcv-sim unit that vanishes in the
// middle of it (its device closes, as when an adapter is pulled out), then lets the event loop
// run on and prints the CPU time the process took meanwhile. A port whose device went away must
// no longer wake the event loop: an idle process takes next to nothing.
//
//   bench_goneport [SECONDS]   (default: 5)

#include "SimLine.h"

#include "backup/BackupJob.h"
#include "backup/ParameterTables.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace zcv;
using namespace zcv::test;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = app.arguments().value(1, QStringLiteral("5")).toInt();
    InitParameterTables();

    // "*3", then "# R 1 4", "# R 1 5": the third parameter read gets no reply.
    SimLine line({"--recipes", "1", "--vanish-after-lines", "3", "--char-us", "521"});
    if (!line.open()) {
        return 1;
    }
    QTemporaryDir dir;
    runBackup(line.context, {dir.path(), true, [](int r) { return r == 1; }, 1});
    std::printf("backup from a unit that vanishes: %s; port %s\n", qPrintable(line.status.text()),
                line.port.isOpen() ? "open" : "closed");

    const std::clock_t before = std::clock();
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = double(std::clock() - before) / CLOCKS_PER_SEC;
    std::printf("the %d s after it: %.3f s CPU, %.4f CPU seconds per wall second (goal: at most "
                "0.01)\n",
                seconds, cpu, cpu / seconds);
    return 0;
}
