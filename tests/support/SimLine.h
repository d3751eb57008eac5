#pragma once

#include "ScriptedPrompts.h"
#include "SimProcess.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "link/TracedPort.h"

#include <QtDebug>

namespace zcv::test {

// zcv-sim on a pseudo-terminal and a whole job context on the real port, for jobs in real time.
// The clock may be the caller's, so that it can be measured. The port is traced as the front ends
// trace it, once a trace is set on `traced`.
struct SimLine
{
    explicit SimLine(const QStringList& simOptions) : SimLine(simOptions, ownClock, ownEvents) {}
    SimLine(const QStringList& simOptions, Clock& clock, JobEvents& events)
        : sim(simOptions),
          link(traced, clock, [this](int) { return sim.devicePath(); }), context{link, status,
                                                                                 prompts, events,
                                                                                 run}
    {}

    bool open()
    {
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.error()));
            return false;
        }
        link.setComPortNumber(1);
        if (!link.openStanding()) {
            qWarning("%s", qPrintable(link.lastError()));
            return false;
        }
        return true;
    }

    // Swaps the unit for a new one with these options, as a technician swaps a cable: the
    // earlier unit is gone for good, and the port opens on the new one, still as COM1.
    bool plug(const QStringList& simOptions)
    {
        sim.stop();
        sim.setOptions(simOptions);
        return open();
    }

    EventLoopClock ownClock;
    NoJobEvents ownEvents;
    SimProcess sim;
    QtSerialPort port;
    TracedPort traced{port};
    SerialLink link;
    StatusLine status;
    ScriptedPrompts prompts;
    RunState run;
    JobContext context;
};

} // namespace zcv::test
