#include "BackupRuns.h"

#include "BackupFiles.h"
#include "Identification.h"
#include "ParameterTables.h"

#include <QDir>
#include <QFile>

namespace zcv {
namespace {

const QString BackupRunsJob = QStringLiteral("Backup");

// A backup file as the runs write it: created with its header and label lines, then opened
// again for the marker and value lines. Every write is checked, so a full disk or a vanished
// folder ends the run instead of passing as a success. prepare() only proves that the file can
// be written: an earlier backup in it is emptied once the unit has answered, and left as it was
// by abandon().
class BackupFileWriter : public UnitReadSink
{
public:
    BackupFileWriter(JobContext& ctx, const QString& folder, const char* fileName,
                     const QString& intoFile, bool recipes)
        : ctx_(ctx),
          file_(intoFile.isEmpty() ? backupFilePath(folder, fileName)
                                   : QDir::toNativeSeparators(QDir(folder).filePath(intoFile))),
          fileName_(fileName), recipes_(recipes)
    {}

    Result<void> prepare() override
    {
        existed_ = file_.exists();
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            return Failure{FailureKind::DiskWrite,
                           QStringLiteral("Invalid directory name - please check")};
        }
        return {};
    }

    // The run ends before anything was written: the file is as it was before the run.
    void abandon() override
    {
        file_.close();
        if (!existed_) {
            file_.remove();
        }
    }

    Result<void> identified(const QByteArray& ident) override
    {
        const ParameterTables& t = parameterTables();
        const int count = recipes_ ? t.RecipeParamCount : t.SystemParamCount;
        const int names = NewUnit(ident) ? count : count - 1;
        const QByteArray header = backupfile::headerLine(ident, ctx_.wallClock(), ctx_.locale);
        const QByteArray labels =
            recipes_ ? backupfile::recipeLabelLine(names) : backupfile::systemLabelLine(names);
        const bool written = file_.resize(0) && write(header) && write(labels);
        file_.close();
        if (!written || !file_.open(QIODevice::Append | QIODevice::Unbuffered) ||
            !write(backupfile::MarkerLine)) {
            return failure();
        }
        return {};
    }

    Result<void> systemValues(const QList<QByteArray>& values) override
    {
        return written(backupfile::systemValueLine(values));
    }

    Result<void> recipeValues(int recipe, const QList<QByteArray>& values) override
    {
        return written(backupfile::recipeValueLine(recipe, values));
    }

private:
    // A file whose folder was removed under the run still takes bytes, into nowhere; that is
    // a failed write too.
    bool write(const QByteArray& bytes)
    {
        return file_.write(bytes) == bytes.size() && file_.exists();
    }

    Result<void> written(const QByteArray& line)
    {
        if (!write(line)) {
            return failure();
        }
        return {};
    }

    Failure failure() const
    {
        return {FailureKind::DiskWrite,
                QStringLiteral("Error writing %1 - Backup cancelled").arg(fileName_)};
    }

    JobContext& ctx_;
    QFile file_;
    const char* fileName_;
    bool recipes_;
    bool existed_ = false;
};

} // namespace

JobOutcome BackupSystem(JobContext& ctx, const QString& folder, JobSteps& reads,
                        const QString& intoFile, const KnownIdent& known)
{
    BackupFileWriter file(ctx, folder, SystemFileName, intoFile, false);
    return reportRead(ctx, readSystemParameters(ctx, file, reads, BackupRunsJob, known));
}

JobOutcome BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads, const QString& intoFile,
                         const KnownIdent& known)
{
    BackupFileWriter file(ctx, folder, RecipeFileName, intoFile, true);
    return reportRead(ctx,
                      readRecipes(ctx, file, chosen, recipeLimit, reads, BackupRunsJob, known));
}

} // namespace zcv
