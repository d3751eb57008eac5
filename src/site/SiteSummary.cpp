#include "SiteSummary.h"

#include "SiteLog.h"

#include "app/WholeFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zcv {

QByteArray siteSummaryJson(const SiteRun& run, int exitStatus, const SiteStoreResult* store)
{
    const SiteTask task = run.options().task;
    QJsonArray units;
    for (const UnitReport& report : run.reports()) {
        const auto kind = report.outcome ? report.outcome->kind() : std::nullopt;
        units.append(QJsonObject{
            {QStringLiteral("name"), report.unit.name},
            {QStringLiteral("port"), report.unit.port},
            {QStringLiteral("folder"), QDir::toNativeSeparators(report.folder)},
            {QStringLiteral("result"),
             report.succeeded() ? QStringLiteral("ok") : QStringLiteral("failed")},
            {QStringLiteral("kind"), kind ? failureKindName(*kind) : QString()},
            {QStringLiteral("text"), report.outcome ? report.outcome->text() : QString()},
            {QStringLiteral("recipes"), report.recipes},
            {QStringLiteral("changes"), unitChangesText(report, task)},
            {QStringLiteral("seconds"), unitSeconds(report)},
            {QStringLiteral("attempts"), report.attempts},
        });
    }
    QJsonObject summary{
        {QStringLiteral("site"), run.site().name},
        {QStringLiteral("task"), siteTaskText(task)},
        {QStringLiteral("start"), run.startedAt().toString(Qt::ISODate)},
        {QStringLiteral("end"), run.endedAt().toString(Qt::ISODate)},
        {QStringLiteral("exitStatus"), exitStatus},
        {QStringLiteral("units"), units},
    };
    if (store) {
        summary.insert(QStringLiteral("store"),
                       QJsonObject{{QStringLiteral("branch"), store->branch},
                                   {QStringLiteral("remote"), store->remote},
                                   {QStringLiteral("commit"), store->commit},
                                   {QStringLiteral("pushed"), store->pushed},
                                   {QStringLiteral("reason"), store->reason}});
    }
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

Result<void> saveSiteSummary(const SiteRun& run, int exitStatus, const QString& path,
                             const SiteStoreResult* store)
{
    return writeWholeFile(path, siteSummaryJson(run, exitStatus, store));
}

} // namespace zcv
