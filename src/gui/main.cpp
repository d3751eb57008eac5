// ZeltoControlVUtility: the desktop service utility for the Zelto-Control V.

#include "DeferredIcon.h"
#include "FrmMain.h"
#include "MessageBoxPrompts.h"
#include "ProgramFolder.h"

#include "app/UnitRun.h"
#include "link/EventLoopClock.h"
#include "link/QtSerialDevices.h"
#include "version/VersionReport.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

using namespace zcv;
using namespace zcv::gui;

int main(int argc, char* argv[])
{
    // Answered before QApplication exists, so that it needs no display and opens no window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(versionReport(QStringLiteral("ZeltoControlVUtility"))));
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);
    const QString programFolder = QCoreApplication::applicationDirPath();

    RunState run;
    EventLoopClock clock;
    MessageBoxPrompts prompts;
    // Traces only while "Trace line to file..." is checked.
    LineSession session(realPortFactory(), clock, prompts, run);
    QtSerialDevices devices;
    ComPortSelection ports(session, prompts, configPathIn(programFolder), &devices);
    FrmMain window({session, ports, prompts, programFolder});
    prompts.setWindow(&window);

    window.Form_Load();
    if (session.isShutDown()) {
        return 0; // closed during start-up
    }
    return app.exec();
}
