#pragma once

#include "ScriptedPrompts.h"
#include "SimProcess.h"

#include "app/JobContext.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialPort.h"
#include "link/TracedPort.h"
#include "link/WireTrace.h"

#include <QTemporaryDir>
#include <QtDebug>

#include <optional>

namespace zcv::test {

// zcv-sim on a pseudo-terminal and a whole job context on the real port, for jobs in real time.
// The clock may be the caller's, so that it can be measured. The port is traced as the front ends
// trace it, once a trace is set on `traced` (traceBothSides sets one).
struct SimLine
{
    explicit SimLine(const QStringList& simOptions) : SimLine(simOptions, ownClock, ownEvents) {}
    SimLine(const QStringList& simOptions, Clock& clock, JobEvents& events)
        : simOptions_(simOptions),
          link(traced, clock, [this](int) { return sim.devicePath(); }), context{link, status,
                                                                                 prompts, events,
                                                                                 run}
    {}

    bool open()
    {
        QStringList options = simOptions_;
        if (traces_) {
            options << QStringLiteral("--trace")
                    << traces_->filePath(QStringLiteral("unit-%1.trace").arg(++unitsTraced_));
        }
        sim.setOptions(options);
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.error()));
            return false;
        }
        link.setComPortNumber(1);
        if (const Result<void> opened = link.openStanding(); !opened) {
            qWarning("%s", qPrintable(opened.text()));
            return false;
        }
        return true;
    }

    // Swaps the unit for a new one with these options, as a technician swaps a cable: the
    // earlier unit is gone for good, and the port opens on the new one, still as COM1.
    bool plug(const QStringList& simOptions)
    {
        sim.stop();
        simOptions_ = simOptions;
        return open();
    }

    // Traces both sides from the next open on, into a folder of the line's own: the utility's
    // port, and every unit started. A failing test shows the traces.
    bool traceBothSides()
    {
        traces_.emplace();
        auto trace = std::make_unique<WireTrace>(traces_->filePath(QStringLiteral("utility.trace")),
                                                 QStringLiteral("test"));
        if (const Result<void> begun = trace->begin(); !begun) {
            qWarning("%s", qPrintable(begun.text()));
            return false;
        }
        shownOnFailure_.add(trace->path());
        traced.setTrace(std::move(trace));
        return true;
    }

private:
    // First, so that the traces are still there while what comes after them goes.
    std::optional<QTemporaryDir> traces_;
    ShownOnFailure shownOnFailure_;
    int unitsTraced_ = 0;
    QStringList simOptions_;

public:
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
