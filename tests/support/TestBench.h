#pragma once

#include "FakeSerialPort.h"
#include "ScriptedPrompts.h"
#include "VirtualClock.h"

#include "app/JobContext.h"

#include <QObject>
#include <QStringList>

namespace zcv::test {

// Records how a job switched the window's page control and timer.
class RecordingHost final : public JobHost
{
public:
    void setPagesEnabled(bool enabled) override
    {
        pagesEnabled = enabled;
        log.append(enabled ? QStringLiteral("pages on") : QStringLiteral("pages off"));
    }
    void setPageTabEnabled(int page, bool enabled) override
    {
        tabEnabled[page] = enabled;
        log.append(QStringLiteral("tab %1 %2").arg(page).arg(enabled ? "on" : "off"));
    }
    void setProgressDots(bool running) override
    {
        dotsRunning = running;
        log.append(running ? QStringLiteral("dots on") : QStringLiteral("dots off"));
    }
    bool progressDotsRunning() const override { return dotsRunning; }

    bool pagesEnabled = true;
    bool tabEnabled[4] = {true, true, true, true};
    bool dotsRunning = false;
    QStringList log;
};

// A job's whole outside world, made of doubles on a virtual clock. The port is open on COM1
// with the standing settings unless a test says otherwise.
struct TestBench
{
    TestBench()
        : port(clock), link(port, clock, [](int n) { return QStringLiteral("COM%1").arg(n); }),
          context{link, status, prompts, host, run, progress}
    {
        QObject::connect(&status, &StatusLine::written,
                         [this](const QString& text) { statusLog.append(text); });
        link.setComPortNumber(1);
        link.openStanding();
    }

    VirtualClock clock;
    FakeSerialPort port;
    SerialLink link;
    StatusLine status;
    ScriptedPrompts prompts;
    RecordingHost host;
    RunState run;
    NoProgress progress;
    JobContext context;
    QStringList statusLog; // every text written to the status line, in order
};

} // namespace zcv::test
