#pragma once

#include "MixLogViewer.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace zcv {
struct RunState;
class UserPrompts;
} // namespace zcv

namespace zcv::gui {

// "Mix Log Viewer..." in the "Tools" menu: opens the viewer on the log the window downloaded
// into last, or asks for a log when there is none. One viewer at a time; a second click brings
// it to the front. It needs no port, so it stays live while a job runs.
class MixLogViewerEntry final : public QObject
{
    Q_OBJECT
public:
    MixLogViewerEntry(QMenu& tools, UserPrompts& prompts, const RunState& run, QWidget& window);

    QAction* viewerAction = nullptr;
    // The open viewer, if any; a child of the window, closed with it.
    MixLogViewer* viewer() const { return viewer_; }

private:
    void viewerAction_Triggered();

    UserPrompts& prompts_;
    const RunState& run_;
    QWidget& window_;
    QPointer<MixLogViewer> viewer_;
};

} // namespace zcv::gui
