#include "SiteSummary.h"

#include "SiteLog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zcv {

QByteArray siteSummaryJson(const SiteRun& run, int exitStatus)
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
    const QJsonObject summary{
        {QStringLiteral("site"), run.site().name},
        {QStringLiteral("task"), siteTaskText(task)},
        {QStringLiteral("start"), run.startedAt().toString(Qt::ISODate)},
        {QStringLiteral("end"), run.endedAt().toString(Qt::ISODate)},
        {QStringLiteral("exitStatus"), exitStatus},
        {QStringLiteral("units"), units},
    };
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

Result<void> saveSiteSummary(const SiteRun& run, int exitStatus, const QString& path)
{
    QSaveFile file(path);
    const QByteArray bytes = siteSummaryJson(run, exitStatus);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())};
    }
    return {};
}

} // namespace zcv
