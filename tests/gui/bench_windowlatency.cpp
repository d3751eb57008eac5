// Not a test: how late a timer on the window's thread, ticking every 10 ms, comes while the
// window works with real ports and the real clock (goal: the worst at most 50 ms). Two cases:
//
//   bench_windowlatency [RECIPES]      a paced backup from zcv-sim through a pseudo-terminal
//                                      (default: 2, the unit's recipes; the backup reads them all)
//   bench_windowlatency --startup [N]  the start-up, its COM1 to COMN (default 10) on device
//                                      servers that take the connection and never answer; ticks
//                                      from the first paint until every port has answered
//
// The jobs' and the probes' waits block their own lines' threads only, so the window's thread
// stays free: prints how late the ticks came, the worst and the 99th percentile.

#include "ScriptedPrompts.h"
#include "SilentServers.h"
#include "SimProcess.h"

#include "app/ComPortSelection.h"
#include "app/UnitRun.h"
#include "gui/FrmBackup.h"
#include "gui/FrmMain.h"
#include "gui/ProgramFolder.h"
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
#include <memory>
#include <optional>
#include <vector>

using namespace zcv;
using namespace zcv::gui;
using namespace zcv::test;

namespace {

// The ticks: how much later than 10 ms after the one before each came.
class Ticks
{
public:
    Ticks()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            lateMs_.push_back(std::max(0.0, double(since_.nsecsElapsed()) / 1e6 - 10.0));
            since_.restart();
        });
    }
    void start()
    {
        since_.start();
        tick_.start();
    }
    void stop() { tick_.stop(); }
    void print()
    {
        std::sort(lateMs_.begin(), lateMs_.end());
        const double worst = lateMs_.empty() ? 0 : lateMs_.back();
        const double p99 = lateMs_.empty() ? 0 : lateMs_[size_t(0.99 * double(lateMs_.size() - 1))];
        std::printf("%zu ticks of 10 ms on the window's thread: late by at most %.2f ms, 99%% "
                    "within %.2f ms (goal: at most 50 ms)\n",
                    lateMs_.size(), worst, p99);
    }

private:
    QTimer tick_;
    QElapsedTimer since_;
    std::vector<double> lateMs_;
};

// Starts the ticks at the window's first paint.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(Ticks& ticks) : ticks_(ticks) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !started_) {
            started_ = true;
            ticks_.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Ticks& ticks_;
    bool started_ = false;
};

// The window of the program on the real port and clock, its config.ini holding ports.
struct RealWindow
{
    explicit RealWindow(const QByteArray& config)
        : session(realPortFactory(), clock, prompts, run),
          ports(session, prompts, configPathIn(program.path()), &devices),
          window({session, ports, prompts, program.path()})
    {
        QFile file(configPathIn(program.path()));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
    }

    QTemporaryDir program;
    RunState run;
    EventLoopClock clock;
    ScriptedPrompts prompts;
    LineSession session;
    QtSerialDevices devices;
    ComPortSelection ports;
    FrmMain window;
};

int backupCase(QApplication& app, const QString& recipes)
{
    SimProcess sim({QStringLiteral("--recipes"), recipes});
    if (!sim.start()) {
        std::fprintf(stderr, "zcv-sim: %s\n", qPrintable(sim.error()));
        return 1;
    }
    QTemporaryDir backups;
    RealWindow w("[Ports]\r\nCOM1=" + sim.devicePath().toLocal8Bit() +
                 "\r\n[Settings]\r\nPort=1\r\n");
    Ticks ticks;
    QElapsedTimer backupTime;
    QObject::connect(&w.session, &LineSession::jobEnded, &app, [&] { app.quit(); });
    const auto startBackup = [&] {
        w.window.backupRestoreJobs->folders().setPath(backups.path());
        ticks.start();
        backupTime.start();
        w.window.backupRestore->CmdBackUp->click();
        w.window.backupRestoreJobs->recipeSelection()->okButton->click();
    };
    // The job buttons wait for the chosen port's answer.
    QObject::connect(&w.ports, &ComPortSelection::pendingChanged, &app, [&](bool pending) {
        if (!pending) {
            QTimer::singleShot(0, &w.window, startBackup);
        }
    });
    w.window.Form_Load();
    app.exec();
    ticks.stop();
    std::printf("paced backup of %s recipes: \"%s\" in %.1f s\n", qPrintable(recipes),
                qPrintable(w.session.status().text()), double(backupTime.elapsed()) / 1000);
    ticks.print();
    return 0;
}

int startUpCase(QApplication& app, int count)
{
    const SilentServers servers(count);
    RealWindow w(servers.portsSection() + "[Settings]\r\nPort=1\r\n");
    Ticks ticks;
    FirstPaint firstPaint(ticks);
    w.window.installEventFilter(&firstPaint);
    QElapsedTimer startUp;
    QObject::connect(&w.ports, &ComPortSelection::pendingChanged, &app, [&](bool pending) {
        if (!pending) {
            app.quit();
        }
    });
    startUp.start();
    w.window.Form_Load();
    if (w.ports.pending()) {
        app.exec();
    }
    ticks.stop();
    std::printf("start-up with %d silent device servers: every port answered after %.1f s, "
                "%d of them open (message: \"%s\")\n",
                count, double(startUp.elapsed()) / 1000, w.ports.ComPortCount(),
                qPrintable(w.prompts.messages.value(0)));
    ticks.print();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--startup")) {
        return startUpCase(app, args.value(2, QStringLiteral("10")).toInt());
    }
    return backupCase(app, args.value(1, QStringLiteral("2")));
}
