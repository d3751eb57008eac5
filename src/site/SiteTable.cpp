#include "SiteTable.h"

#include "SiteLog.h"

#include "app/ProgressEstimate.h"

namespace zcv {

QList<QStringList> siteTable(const SiteRun& run, const SiteStoreResult* store)
{
    QList<QStringList> rows{{QStringLiteral("UNIT"), QStringLiteral("RESULT"),
                             QStringLiteral("RECIPES"), QStringLiteral("CHANGES"),
                             QStringLiteral("TIME")}};
    for (const UnitReport& report : run.reports()) {
        rows.append({report.unit.name, unitResultText(report),
                     report.recipes.isEmpty() ? QStringLiteral("-") : report.recipes,
                     unitChangesText(report, run.options().task), formatDuration(report.ms)});
    }
    if (store) {
        rows.append({QLatin1String(SiteStoreRowName), storeResultText(*store), QStringLiteral("-"),
                     storeChangesText(*store), formatDuration(store->ms)});
    }
    return rows;
}

} // namespace zcv
