#include "CompareJobs.h"

#include "FrmMain.h"

#include "backup/CompareJob.h"

#include <QAction>
#include <QMenuBar>

namespace zcv::gui {

CompareJobs::CompareJobs(FrmMain& window) : QObject(&window), window_(window)
{
    // A menu of its own, before "Help", so the pages keep their controls where they are.
    auto* tools = new QMenu(QStringLiteral("Tools"), &window);
    window.menuBar()->insertMenu(window.MnuHelp, tools);
    compareAction = tools->addAction(QStringLiteral("Compare with Backup..."));
    compareAction->setObjectName(QStringLiteral("MnuCompare"));
    connect(compareAction, &QAction::triggered, this, &CompareJobs::compareAction_Triggered);
    connect(&window.jobs(), &WindowJobRunner::runningChanged, this,
            [this](bool running) { compareAction->setEnabled(!running); });
}

CompareJobs::~CompareJobs()
{
    delete dialog_;
}

void CompareJobs::compareAction_Triggered()
{
    CompareRequest request;
    request.folder = window_.backupRestoreJobs->folders().path();
    request.recipesOnly = window_.backupRestore->OptionRecipe->isChecked();
    request.mode = window_.transferMode();
    Comparison comparison;
    window_.runJob(JobKind::Compare,
                   [&](JobContext& ctx) { return runCompare(ctx, request, comparison); });
    if (!comparison.complete) {
        return; // the status line says why
    }
    delete dialog_;
    dialog_ = new CompareDialog(std::move(comparison), request.folder, window_.jobContext().prompts,
                                &window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->show();
}

} // namespace zcv::gui
