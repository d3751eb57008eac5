#pragma once

#include "app/JobContext.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace zcv {

// One kind of backup file report: its two file dialogs and how it turns a backup file into a
// report.
struct ReportKind
{
    FileChoice source;
    FileChoice report;
    // The report of a backup file; nothing when the file has no "@".
    std::optional<QByteArray> (*makeReport)(QByteArrayView file, bool decimalComma);
};

// The dialogs of the recipe report ("Recipes", "FRecipe") and of the system report ("System",
// "FSystem").
ReportKind recipeReportKind();
ReportKind systemReportKind();

// The job frame of both reports. Asks for the backup file and then for the report file (also
// when the first was cancelled); with both names, creates the
// report file, reads the backup file, writes the report and ends with "Finished". Every
// failure ends with an error on the status line instead, never with "Finished", and leaves no
// empty or partial report file behind; the backup file is never written to, not even when it
// is chosen as the report. Runs in one go without pumping events.
JobOutcome runReportJob(JobContext& ctx, const ReportKind& kind);

// "Re-Format" in the frame "Format Recipe".
JobOutcome runRecipeReport(JobContext& ctx);
// "Re-Format" in the frame "Format System File".
JobOutcome runSystemReport(JobContext& ctx);

} // namespace zcv
