#pragma once

#include "FakeSerialPort.h"
#include "ScriptedPrompts.h"
#include "VirtualClock.h"

#include "app/JobContext.h"
#include "mixlog/MixLogJob.h"
#include "upgrade/UpgradeJob.h"

#include <QObject>
#include <QStringList>

namespace zcv::test {

// Records what a job told its front end: the events as a log, and every progress report.
class RecordingEvents final : public JobEvents
{
public:
    void handle(const JobEvent& event) override
    {
        if (const JobProgress* p = event.as<JobProgress>()) {
            reports.append(*p);
        } else if (const ProgressDots* dots = event.as<ProgressDots>()) {
            dotsRunning = dots->running;
            log.append(dots->running ? QStringLiteral("dots on") : QStringLiteral("dots off"));
        } else if (const MixLogFileChosen* chosen = event.as<MixLogFileChosen>()) {
            log.append(QStringLiteral("log file %1").arg(chosen->path));
        } else if (const FlashStarted* started = event.as<FlashStarted>()) {
            log.append(QStringLiteral("flash started %1 %2").arg(started->file, started->version));
        } else if (event.as<FlashCancelWithdrawn>()) {
            log.append(QStringLiteral("cancel withdrawn"));
        } else if (event.as<FlashEnded>()) {
            log.append(QStringLiteral("flash ended"));
        }
    }

    bool dotsRunning = false;
    QStringList log;
    QList<JobProgress> reports;
};

// A job's whole outside world, made of doubles on a virtual clock. The port is open on COM1
// with the standing settings unless a test says otherwise.
struct TestBench
{
    TestBench()
        : port(clock), link(port, clock, [](int n) { return QStringLiteral("COM%1").arg(n); }),
          context{link, status, prompts, events, run}
    {
        context.cancelRequested = [this] { return cancelRequested; };
        QObject::connect(&status, &StatusLine::written,
                         [this](const QString& text) { statusLog.append(text); });
        link.setComPortNumber(1);
        (void)link.openStanding(); // a fake port that no test has failed yet: it opens
    }

    VirtualClock clock;
    FakeSerialPort port;
    SerialLink link;
    StatusLine status;
    ScriptedPrompts prompts;
    RecordingEvents events;
    RunState run;
    bool cancelRequested = false; // the upgrade's Cancel
    JobContext context;
    QStringList statusLog; // every text written to the status line, in order
};

} // namespace zcv::test
