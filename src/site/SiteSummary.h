#pragma once

#include "SiteRun.h"
#include "SiteStoreResult.h"

namespace zcv {

// A site run's summary for monitoring, as JSON: the site's name, the task, start, end and exit
// status, and per unit its name, port, folder, result ("ok" or "failed"), kind (the failure's,
// "" after a success), text, recipes, changes, seconds and attempts. With a store's result,
// "store": its branch, remote (masked), commit (the run's, or ""), pushed and reason ("" when it
// did its part).
QByteArray siteSummaryJson(const SiteRun& run, int exitStatus,
                           const SiteStoreResult* store = nullptr);

// Writes the summary to path, replacing a file there only by a complete new one. A failure is of
// kind DiskWrite and names the file.
Result<void> saveSiteSummary(const SiteRun& run, int exitStatus, const QString& path,
                             const SiteStoreResult* store = nullptr);

} // namespace zcv
