/*
 * Connects the two report buttons to the window's job runner. A click starts the matching job, and
 * both buttons are off while the runner reports that it is running, so a second report cannot be
 * clicked meanwhile.
 */
#include "ReportJobs.h"

#include "reports/ReportJob.h"

#include <QPushButton>

namespace zcv::gui {

ReportJobs::ReportJobs(WindowJobRunner& jobs, FormatFilesPage& page, QObject* parent)
    : QObject(parent)
{
    connect(page.recipeReportButton, &QPushButton::clicked, this,
            [&jobs] { jobs.run(JobKind::RecipeReport, runRecipeReport); });
    connect(page.systemReportButton, &QPushButton::clicked, this,
            [&jobs] { jobs.run(JobKind::SystemReport, runSystemReport); });
    connect(&jobs, &WindowJobRunner::runningChanged, this, [&page](bool running) {
        page.recipeReportButton->setEnabled(!running);
        page.systemReportButton->setEnabled(!running);
    });
}

} // namespace zcv::gui
