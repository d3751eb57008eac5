#pragma once

#include "CallThere.h"
#include "FakeSerialPort.h"
#include "PortAnswers.h"
#include "PortOnLine.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "VirtualClock.h"
#include "WaitUntil.h"

#include "app/ComPortSelection.h"
#include "app/Mailbox.h"
#include "gui/FrmMain.h"
#include "gui/ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace zcv::test {

// The main window on doubles: a fake port, scripted prompts and a program folder of its own
// for config.ini and help.txt. Waits run on the virtual clock unless a test hands in another.
struct WindowBench
{
    explicit WindowBench(Clock* clockInstead = nullptr)
        : session(portOnLine(port, &portThreads), clockInstead ? *clockInstead : clock, prompts,
                  run),
          ports(session, prompts, gui::configPathIn(folder.path())),
          window({session, ports, prompts, folder.path()})
    {}

    // Only these of COM1 to COM10 open; the others are missing.
    void onlyPorts(const QList<int>& present)
    {
        for (int n = 1; n <= ComPortSelection::PortCount; ++n) {
            if (!present.contains(n)) {
                port.setOpenFailure(QStringLiteral("/dev/ttyS%1").arg(n - 1), "no such device");
            }
        }
    }

    // The program's start as the window makes it, and the ports' answers waited for: the port
    // chosen and open, or none.
    [[nodiscard]] bool startUp()
    {
        window.Form_Load();
        return portsSettled(ports);
    }

    // Waits until no job runs and what its end brings has been shown: the job started by a
    // click runs on the session's thread, and the window hears its end in its event loop.
    [[nodiscard]] bool settle(int timeoutMs = 30000)
    {
        return waitUntil([this] { return !session.running(); }, timeoutMs);
    }
    // Starts the job as a button of the window would, and waits for its end.
    std::optional<JobOutcome> runJob(gui::JobKind kind, const LineSession::Job& job)
    {
        std::optional<JobOutcome> outcome;
        if (!window.jobs().run(kind, job, [&](const JobOutcome& o) { outcome = o; }) || !settle()) {
            return std::nullopt;
        }
        return outcome;
    }
    // Runs fn on the window's thread and waits for it: a job's pump hook (on the job's thread)
    // presses the window's buttons so, as a user would during the job.
    void inWindow(const std::function<void()>& fn) { callThere(windowMail, fn); }

    QString filePath(const QString& name) const { return folder.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        test::writeFile(filePath(name), bytes);
    }

    QTemporaryDir folder;
    RunState run;
    VirtualClock clock;
    FakeSerialPort port{clock};
    PortThreads portThreads;
    Mailbox windowMail; // on the window's thread
    ScriptedPrompts prompts;
    LineSession session;
    StatusLine& status = session.status();
    ComPortSelection ports;
    gui::FrmMain window;
};

} // namespace zcv::test
