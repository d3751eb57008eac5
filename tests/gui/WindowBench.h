#pragma once

#include "FakeSerialPort.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "VirtualClock.h"

#include "app/ComPortSelection.h"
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
        : session(port, clockInstead ? *clockInstead : clock, prompts, run),
          ports(link, prompts, gui::configPathIn(folder.path())),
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

    QString filePath(const QString& name) const { return folder.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        test::writeFile(filePath(name), bytes);
    }

    QTemporaryDir folder;
    RunState run;
    VirtualClock clock;
    FakeSerialPort port{clock};
    ScriptedPrompts prompts;
    LineSession session;
    SerialLink& link = session.link();
    StatusLine& status = session.status();
    ComPortSelection ports;
    gui::FrmMain window;
};

} // namespace zcv::test
