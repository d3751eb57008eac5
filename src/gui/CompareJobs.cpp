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
    const std::optional<JobOutcome> outcome = parts_.jobs.run(
        JobKind::Compare, [&](JobContext& ctx) { return runCompare(ctx, request); });
    const Comparison* comparison = outcome ? outcome->dataAs<Comparison>() : nullptr;
    if (!comparison) {
        return; // the status line says why
    }
    delete dialog_;
    dialog_ = new CompareDialog(*comparison, QDir::toNativeSeparators(request.folder),
                                parts_.jobs.context().prompts, &parts_.window);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->show();
}

} // namespace zcv::gui
