/*
 * Turns the line trace on or off. Turning it on takes a file from the user, a confirmation if that
 * file exists, and then the start of the trace; the result tells the caller which state to show.
 */
#include "LineTraceSwitch.h"

#include "app/RunState.h"
#include "app/UnitRun.h"

#include <QDateTime>
#include <QFileInfo>

namespace zcv::gui {

bool switchLineTrace(LineSession& line, UserPrompts& prompts, bool on)
{
    if (!on) {
        line.setTrace(nullptr);
        return false;
    }
    const QString path =
        prompts.chooseSaveFile({QStringLiteral("ZeltoControlV-trace.txt"),
                                QStringLiteral("Trace files (*.txt)"), QStringLiteral("*.txt")});
    // An empty path means the dialog was cancelled. This return and the next come before the line
    // or the file is touched.
    if (path.isEmpty()) {
        return false;
    }
    // The file dialog does not ask; a trace starts its file afresh.
    if (QFileInfo::exists(path) &&
        !prompts.confirmOkCancel(
            QStringLiteral("%1 exists. Replace it with the trace?").arg(path))) {
        return false;
    }
    const QString title =
        QStringLiteral("ZeltoControlVUtility %1, begun %2")
            .arg(QLatin1String(AppVersionText),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (const Result<void> begun = traceLineInto(line, path, title); !begun) {
        prompts.inform(QStringLiteral("The trace file could not be written: %1").arg(begun.text()));
        return false;
    }
    return true;
}

} // namespace zcv::gui
