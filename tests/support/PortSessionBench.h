#pragma once

#include "FakeSerialPort.h"
#include "PortOnLine.h"
#include "ScriptedPrompts.h"
#include "VirtualClock.h"

#include "app/LineSession.h"
#include "app/PortNaming.h"

namespace zcv::test {

// A line session on a fake port whose COM numbers are named through the settings file at
// configPath, as the window names them.
struct PortSessionBench
{
    explicit PortSessionBench(const QString& configPath)
        : port(clock), session(portOnLine(port, &threads), clock, prompts, run)
    {
        run.ConfigPath = configPath;
    }

    // The device that COM n opens.
    QString device(int n) const { return deviceForComPort(n, run.ConfigPath); }

    VirtualClock clock;
    FakeSerialPort port;
    PortThreads threads;
    ScriptedPrompts prompts;
    RunState run;
    LineSession session;
};

} // namespace zcv::test
