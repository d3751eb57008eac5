#include "ReportJob.h"

#include "RecipeReport.h"
#include "SystemReport.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace zcv {
namespace {

QString cancelled(const QString& what, const QString& path)
{
    return QStringLiteral("Error - %1 - Report cancelled")
        .arg(what.arg(QFileInfo(path).fileName()));
}

// Whether the two names lead to one file, by another spelling or a link included.
bool sameFile(const QString& a, const QString& b)
{
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath()) {
        return true;
    }
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a.toStdU16String()),
                                       std::filesystem::path(b.toStdU16String()), error);
}

// A report that failed is not left behind, empty or half written. Only a plain file is
// removed; a device or the like named as the report stays.
void discard(QFile& report)
{
    report.close();
    if (QFileInfo(report.fileName()).isFile()) {
        report.remove();
    }
}

} // namespace

ReportKind recipeReportKind()
{
    return {{QStringLiteral("Recipes"), QStringLiteral("(*.ZC5)"), QStringLiteral("*.ZC5"), true},
            // A report may be a new file, so the save dialog takes names that do not exist.
            {QStringLiteral("FRecipe"), QStringLiteral("(*.txt)"), QStringLiteral("*.txt"), false},
            recipeReport};
}

ReportKind systemReportKind()
{
    return {{QStringLiteral("System"), QStringLiteral("(*.ZC5)"), QStringLiteral("*.ZC5"), true},
            {QStringLiteral("FSystem"), QStringLiteral("(*.txt)"), QStringLiteral("*.txt"), false},
            systemReport};
}

void runReportJob(JobContext& ctx, const ReportKind& kind)
{
    ctx.status.clear();
    ctx.host.setPagesEnabled(false);
    const QString sourcePath = ctx.prompts.chooseOpenFile(kind.source);
    ctx.status.clear();
    const QString reportPath = ctx.prompts.chooseSaveFile(kind.report);
    ctx.host.setPagesEnabled(true);
    if (sourcePath.isEmpty() || reportPath.isEmpty()) {
        return;
    }
    // Creating the report empties its file, which must never be the backup file itself.
    if (sameFile(sourcePath, reportPath)) {
        ctx.status.set(
            QStringLiteral("Error - the report cannot replace its backup file - Report cancelled"));
        return;
    }

    QFile report(reportPath);
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ctx.status.set(cancelled(QStringLiteral("cannot create %1"), reportPath));
        return;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        discard(report);
        ctx.status.set(cancelled(QStringLiteral("cannot read %1"), sourcePath));
        return;
    }
    const QByteArray file = source.readAll();
    const bool readFailed = source.error() != QFileDevice::NoError;
    source.close();
    if (readFailed) {
        discard(report);
        ctx.status.set(cancelled(QStringLiteral("cannot read %1"), sourcePath));
        return;
    }

    const std::optional<QByteArray> text = kind.makeReport(file, ctx.run.DecimalComma);
    if (!text) {
        discard(report);
        ctx.status.set(cancelled(QStringLiteral("%1 has no @ marker"), sourcePath));
        return;
    }
    bool written = report.write(*text) == text->size() && report.flush();
    report.close();
    written = written && report.error() == QFileDevice::NoError;
    if (!written) {
        discard(report);
        ctx.status.set(cancelled(QStringLiteral("cannot write %1"), reportPath));
        return;
    }
    ctx.status.set(QStringLiteral("Finished"));
}

void runRecipeReport(JobContext& ctx)
{
    runReportJob(ctx, recipeReportKind());
}

void runSystemReport(JobContext& ctx)
{
    runReportJob(ctx, systemReportKind());
}

} // namespace zcv
