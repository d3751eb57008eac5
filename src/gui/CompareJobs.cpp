/*
 * Adds the compare entry to the given menu and carries a compare from the press to its result. The
 * trigger gathers folder, recipe option and transfer mode into a request; the runner gets one
 * function that runs the compare and another that shows what came out. One result dialog is kept
 * at a time.
 */
#include "CompareJobs.h"

#include "backup/CompareJob.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>

namespace zcv::gui {

CompareJobs::CompareJobs(const Parts& parts) : QObject(&parts.window), parts_(parts)
{
    compareAction = parts_.tools.addAction(QStringLiteral("Compare with Backup..."));
    compareAction->setObjectName(QStringLiteral("MnuCompare"));
    connect(compareAction, &QAction::triggered, this, &CompareJobs::compareAction_Triggered);
    connect(&parts_.jobs, &WindowJobRunner::runningChanged, this,
            [this](bool running) { compareAction->setEnabled(!running); });
}

CompareJobs::~CompareJobs()
{
    delete dialog_;
}

void CompareJobs::compareAction_Triggered()
{
    CompareRequest request;
    request.folder = parts_.folders.path();
    request.recipesOnly = parts_.recipesOnly.isChecked();
    request.mode = parts_.transferMode();
    // The folder is captured beside the request so that the heading names the one compared, even
    // if another has been chosen on the page since.
    parts_.jobs.run<CompareResult>(
        JobKind::Compare, [request](JobContext& ctx) { return runCompare(ctx, request); },
        [this, folder = request.folder](const CompareResult& result) { show(result, folder); });
}

void CompareJobs::show(const CompareResult& result, const QString& folder)
{
    const Comparison* comparison = result.value();
    // Returns before the delete below, so a compare that yields no value leaves an earlier result
    // open.
    if (!comparison) {
        return; // the status line says why
    }
    delete dialog_;
    dialog_ = new CompareDialog(*comparison, QDir::toNativeSeparators(folder), parts_.prompts,
                                &parts_.window);
    // Closing the dialog deletes it, which sets dialog_ to null; resultDialog() then returns null
    // and the next delete does nothing.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->show();
}

} // namespace zcv::gui
