/*
 * Connects the Mix Log page to the job runner. A click starts the download, a MixLogFileChosen
 * event puts the path on the page, and the button is disabled while the runner reports a running
 * job.
 */
#include "MixLogJobs.h"

#include "app/LastMixLogSetting.h"
#include "mixlog/MixLogJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace zcv::gui {

// Keeps references only: runner, page and run state must outlive this object.
MixLogJobs::MixLogJobs(WindowJobRunner& jobs, MixLogPage& page, const RunState& run,
                       QObject* parent)
    : QObject(parent), jobs_(jobs), page_(page), run_(run)
{
    connect(page_.CmdMixLog, &QPushButton::clicked, this, &MixLogJobs::download);
    connect(&jobs_, &WindowJobRunner::jobEvent, this, [this](const JobEvent& event) {
        if (const MixLogFileChosen* chosen = event.as<MixLogFileChosen>()) {
            page_.LblMixLogFile->setText(chosen->path);
        }
    });
    connect(&jobs_, &WindowJobRunner::runningChanged, this,
            [this](bool running) { page_.CmdMixLog->setEnabled(!running); });
}

void MixLogJobs::download()
{
    jobs_.run<MixLogResult>(JobKind::MixLog, downloadMixLog, [this](const MixLogResult& result) {
        // The viewer opens the log of the last download that wrote a file.
        const MixLogFileChosen* chosen = result.value();
        // Without a result value, or with no file at the path, the setting is not written.
        if (chosen && QFileInfo(chosen->path).isFile()) {
            saveLastMixLog(run_.ConfigPath, QDir::fromNativeSeparators(chosen->path));
        }
    });
}

} // namespace zcv::gui
