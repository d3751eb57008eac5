#include "ReportJob.h"

#include "RecipeReport.h"
#include "SystemReport.h"

#include "app/BoundedRead.h"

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

// A full backup of 99 recipes is some 30 KB. A file far beyond that is no backup file, and
// reading it whole, with a value kept for each of its fields, would take memory without end.
constexpr qint64 MaxBackupFileBytes = 4 * 1024 * 1024;

// The whole backup file, or the failure that ends the report ("Error - cannot read
// Recipes.ZC5 - Report cancelled").
Result<QByteArray> readBackupFile(const QString& path)
{
    const auto refused = [&](const QString& what) {
        return Failure{FailureKind::BadFile, cancelled(what, path)};
    };
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        return refused(QStringLiteral("cannot read %1"));
    }
    const QByteArray bytes =
        source.size() > MaxBackupFileBytes ? QByteArray() : readAtMost(source, MaxBackupFileBytes);
    if (source.error() != QFileDevice::NoError) {
        return refused(QStringLiteral("cannot read %1"));
    }
    if (source.size() > MaxBackupFileBytes || bytes.size() > MaxBackupFileBytes) {
        return refused(QStringLiteral("%1 is too large for a backup file"));
    }
    return bytes;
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

JobOutcome runReportJob(JobContext& ctx, const ReportKind& kind)
{
    ctx.status.clear();
    const QString sourcePath = ctx.prompts.chooseOpenFile(kind.source);
    ctx.status.clear();
    const QString reportPath = ctx.prompts.chooseSaveFile(kind.report);
    if (sourcePath.isEmpty() || reportPath.isEmpty()) {
        return JobOutcome::failure(FailureKind::Cancelled, {}); // nothing to say
    }
    // Creating the report empties its file, which must never be the backup file itself.
    if (sameFile(sourcePath, reportPath)) {
        return failWith(
            ctx, FailureKind::BadFile,
            QStringLiteral("Error - the report cannot replace its backup file - Report cancelled"));
    }

    const Result<QByteArray> file = readBackupFile(sourcePath);
    if (!file) {
        return failWith(ctx, file.failure());
    }
    const std::optional<QByteArray> text = kind.makeReport(*file, ctx.run.DecimalComma);
    if (!text) {
        return failWith(ctx, FailureKind::BadFile,
                        cancelled(QStringLiteral("%1 has no @ marker"), sourcePath));
    }

    // Created only now: a backup file that gives no report leaves an earlier report as it was.
    QFile report(reportPath);
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failWith(ctx, FailureKind::DiskWrite,
                        cancelled(QStringLiteral("cannot create %1"), reportPath));
    }
    bool written = report.write(*text) == text->size() && report.flush();
    report.close();
    written = written && report.error() == QFileDevice::NoError;
    if (!written) {
        discard(report);
        return failWith(ctx, FailureKind::DiskWrite,
                        cancelled(QStringLiteral("cannot write %1"), reportPath));
    }
    return succeedWith(ctx, QStringLiteral("Finished"));
}

JobOutcome runRecipeReport(JobContext& ctx)
{
    return runReportJob(ctx, recipeReportKind());
}

JobOutcome runSystemReport(JobContext& ctx)
{
    return runReportJob(ctx, systemReportKind());
}

} // namespace zcv
