#pragma once

#include "SiteRun.h"

namespace zcv {

// A site run's summary for monitoring, as JSON: the site's name, the task, start, end and exit
// status, and per unit its name, port, folder, result ("ok" or "failed"), kind (the failure's,
// "" after a success), text, recipes, changes, seconds and attempts.
QByteArray siteSummaryJson(const SiteRun& run, int exitStatus);

// Writes the summary to path, replacing a file there only by a complete new one. A failure is of
// kind DiskWrite and names the file.
Result<void> saveSiteSummary(const SiteRun& run, int exitStatus, const QString& path);

} // namespace zcv
