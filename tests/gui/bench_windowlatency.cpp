// Not a test: the window runs a paced backup from zcv-sim, through a real pseudo-terminal and
// the real port and clock, while a timer on the window's thread ticks every 10 ms. The backup's
// waits block the session's own thread only, so the window's thread stays free: prints how
// late the ticks came, the worst and the 99th percentile (goal: the worst at most 50 ms).
//
//   bench_windowlatency [RECIPES]   (default: 2, the unit's recipes; the backup reads them all)

#include "ScriptedPrompts.h"
#include "SimProcess.h"

#include "app/ComPortSelection.h"
#include "gui/FrmBackup.h"
#include "gui/FrmMain.h"
#include "gui/ProgramFolder.h"
#include "link/AddressedPort.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialDevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString recipes = app.arguments().value(1, QStringLiteral("2"));

    SimProcess sim({QStringLiteral("--recipes"), recipes});
    if (!sim.start()) {
        std::fprintf(stderr, "zcv-sim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    QTemporaryDir program;
    QTemporaryDir backups;
    {
        QFile config(configPathIn(program.path()));
        if (!config.open(QIODevice::WriteOnly)) {
            return 1;
        }
        config.write("[Ports]\r\nCOM1=" + sim.devicePath().toLocal8Bit() +
                     "\r\n[Settings]\r\nPort=1\r\n");
    }

    RunState run;
    EventLoopClock clock;
    ScriptedPrompts prompts;
    LineSession session([](Clock& c) { return std::make_unique<AddressedPort>(c); }, clock, prompts,
                        run);
    QtSerialDevices devices;
    ComPortSelection ports(session, prompts, configPathIn(program.path()), &devices);
    FrmMain window({session, ports, prompts, program.path()});
    window.Form_Load();
    window.backupRestoreJobs->folders().setPath(backups.path());

    // The ticks: how much later than 10 ms after the one before each came.
    std::vector<double> lateMs;
    QElapsedTimer since;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateMs.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - 10.0));
        since.restart();
    });
    QElapsedTimer backupTime;
    QObject::connect(&session, &LineSession::jobEnded, &app, [&] { app.quit(); });
    QTimer::singleShot(0, &window, [&] {
        since.start();
        tick.start();
        backupTime.start();
        window.backupRestore->CmdBackUp->click();
        window.backupRestoreJobs->recipeSelection()->okButton->click();
    });
    app.exec();
    tick.stop();

    std::sort(lateMs.begin(), lateMs.end());
    const double worst = lateMs.empty() ? 0 : lateMs.back();
    const double p99 = lateMs.empty() ? 0 : lateMs[size_t(0.99 * double(lateMs.size() - 1))];
    std::printf("paced backup of %s recipes: \"%s\" in %.1f s\n", qPrintable(recipes),
                qPrintable(session.status().text()), double(backupTime.elapsed()) / 1000);
    std::printf("%zu ticks of 10 ms on the window's thread: late by at most %.2f ms, 99%% within "
                "%.2f ms (goal: at most 50 ms)\n",
                lateMs.size(), worst, p99);
    return 0;
}
