#pragma once

#include "SiteRun.h"
#include "SiteStoreResult.h"

namespace zcv {

// The table at a site run's end, as zcv prints it and a store's commit keeps it: UNIT, RESULT,
// RECIPES, CHANGES, TIME, a row per unit; with a store's result, its row "(store)" last.
QList<QStringList> siteTable(const SiteRun& run, const SiteStoreResult* store = nullptr);

} // namespace zcv
