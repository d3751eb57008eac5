// Not a test: downloads a mix log of 300 records from zcv-sim streaming at the line's speed
// through QSerialPort and the event-loop clock, as tst_mixlogline does, and prints how evenly the
// event loop ran meanwhile (a 100 ms timer of the window: its ticks and its longest gap) and how
// far the file had grown 25 s in (the records reach it while the log still streams in, from
// about 4 s to 33 s).
//
//   bench_mixlogstream

#include "MixLog.h"
#include "ScriptedPrompts.h"
#include "SimProcess.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "mixlog/MixLogJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace zcv;
using namespace zcv::test;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int Records = 300; // about 28000 characters, 29 s at 9600 baud
    SimProcess sim({"--mix-log-records", QString::number(Records), "--crlf"});
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    QtSerialPort port;
    EventLoopClock clock;
    SerialLink link(port, clock, [&](int) { return sim.devicePath(); });
    link.setComPortNumber(1);
    if (const Result<void> opened = link.openStanding(); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.text()));
        return 1;
    }
    StatusLine status;
    ScriptedPrompts prompts;
    NoJobEvents events;
    RunState run;
    JobContext context{link, status, prompts, events, run};
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("Mix.txt"));
    prompts.saveAnswers.append(logPath);

    QElapsedTimer elapsed;
    int ticks = 0;
    qint64 lastTickMs = 0;
    qint64 longestGapMs = 0;
    qint64 fileSizeAt25s = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        const qint64 now = elapsed.elapsed();
        longestGapMs = std::max(longestGapMs, now - lastTickMs);
        lastTickMs = now;
        if (fileSizeAt25s < 0 && now >= 25000) {
            fileSizeAt25s = QFileInfo(logPath).size();
        }
    });
    ticker.start(100);
    elapsed.start();

    const bool done = downloadMixLog(context).succeeded();
    const qint64 tookMs = elapsed.elapsed();
    const qint64 size = QFileInfo(logPath).size();
    std::printf("mix log of %d records at 9600 baud: %s, %.1f s, %lld bytes\n", Records,
                qPrintable(status.text()), double(tookMs) / 1000, size);
    std::printf("  100 ms timer: %d ticks (goal: at least 300), longest gap %lld ms\n", ticks,
                longestGapMs);
    std::printf("  file after 25 s: %lld bytes (goal: more than 15000 beyond the section head)\n",
                fileSizeAt25s);
    return done ? 0 : 1;
}
