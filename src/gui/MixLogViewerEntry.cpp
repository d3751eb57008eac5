/*
 * Adds a menu action that shows a mix log viewer and keeps at most one alive. The guarded viewer
 * pointer decides what a click does: while it is set the viewer is brought forward, and once it is
 * null a new one is built.
 */
#include "MixLogViewerEntry.h"

#include "app/LastMixLogSetting.h"
#include "app/RunState.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace zcv::gui {

MixLogViewerEntry::MixLogViewerEntry(QMenu& tools, UserPrompts& prompts, const RunState& run,
                                     QWidget& window)
    : QObject(&window), prompts_(prompts), run_(run), window_(window)
{
    viewerAction = tools.addAction(QStringLiteral("Mix Log Viewer..."));
    viewerAction->setObjectName(QStringLiteral("MnuMixLogViewer"));
    connect(viewerAction, &QAction::triggered, this, &MixLogViewerEntry::viewerAction_Triggered);
}

void MixLogViewerEntry::viewerAction_Triggered()
{
    if (viewer_) {
        viewer_->show();
        viewer_->raise();
        viewer_->activateWindow();
        return;
    }
    viewer_ = new MixLogViewer(prompts_, &window_);
    // Closing deletes the viewer and so nulls the QPointer; without this a closed viewer would
    // only be shown again with its old log.
    viewer_->setAttribute(Qt::WA_DeleteOnClose);
    viewer_->show();
    const QString last = readLastMixLog(run_.ConfigPath);
    if (!last.isEmpty() && QFileInfo(last).isFile()) {
        viewer_->openFile(last);
    } else {
        viewer_->openButton->click();
    }
}

} // namespace zcv::gui
