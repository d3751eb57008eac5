#include "BackupRuns.h"

#include "BackupFiles.h"
#include "Identification.h"
#include "ParameterTables.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <QFile>

#include <optional>

namespace zcv {
namespace {

enum class Read { Value, NoFurtherParameter, NoFurtherRecipe, Failed };

Read readParameter(JobContext& ctx, const QByteArray& command, QByteArray& value)
{
    if (ctx.link.SendCommand(command, timing::CommandReplyWait.count(), value) == 0 ||
        value == commands::ReplyBusy) {
        return Read::Failed;
    }
    if (value == commands::ReplyNoParameter) {
        return Read::NoFurtherParameter;
    }
    if (value == commands::ReplyNoRecipe) {
        return Read::NoFurtherRecipe;
    }
    return Read::Value;
}

// A backup file as the runs write it: created with its header and label lines, then opened
// again for the marker and value lines. Every write is checked, so a full disk or a vanished
// folder ends the run instead of passing as a success. create() only proves that the file can
// be written: an earlier backup in it is emptied by writeHead(), once the unit has answered,
// and left as it was by abandon().
class BackupFileWriter
{
public:
    explicit BackupFileWriter(QString path) : file_(std::move(path)) {}

    bool create()
    {
        existed_ = file_.exists();
        return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    // The run ends before anything was written: the file is as it was before the run.
    void abandon()
    {
        file_.close();
        if (!existed_) {
            file_.remove();
        }
    }

    bool writeHead(const QByteArray& header, const QByteArray& labels)
    {
        const bool written = file_.resize(0) && write(header) && write(labels);
        file_.close();
        return written && file_.open(QIODevice::Append | QIODevice::Unbuffered) &&
               write(backupfile::MarkerLine);
    }

    // A file whose folder was removed under the run still takes bytes, into nowhere; that is
    // a failed write too.
    bool write(const QByteArray& bytes)
    {
        return file_.write(bytes) == bytes.size() && file_.exists();
    }

private:
    QFile file_;
    bool existed_ = false;
};

// A unit that does not answer its identification at all is not there (unplugged, switched
// off, the wrong port), and one that stays busy cannot be read: the run ends before it touches
// the backup file, so that an earlier backup survives. The system run goes on with a busy unit.
std::optional<QString> unavailable(const Identification& id, bool busyEndsTheRun)
{
    if (!id.answered) {
        return QStringLiteral("Error - no response - Backup cancelled");
    }
    if (id.gaveUp && busyEndsTheRun) {
        return QStringLiteral("Error - controller busy - Backup cancelled");
    }
    return std::nullopt;
}

QString writeFailure(const char* fileName)
{
    return QStringLiteral("Error writing %1 - Backup cancelled").arg(fileName);
}

} // namespace

JobOutcome BackupSystem(JobContext& ctx, const QString& folder, JobSteps& reads)
{
    const ParameterTables& t = parameterTables();
    BackupFileWriter file(backupFilePath(folder, SystemFileName));
    if (!file.create()) {
        return failWith(ctx, QStringLiteral("Invalid directory name - please check"));
    }
    reads.beginStage(QStringLiteral("System parameters"));
    const Identification id = identifyForBackup(ctx);
    if (const auto why = unavailable(id, false)) {
        file.abandon();
        return failWith(ctx, *why);
    }
    const int names = NewUnit(id.reply) ? t.SystemParamCount : t.SystemParamCount - 1;
    if (!file.writeHead(backupfile::headerLine(id.reply, ctx.wallClock(), ctx.locale),
                        backupfile::systemLabelLine(names))) {
        return failWith(ctx, writeFailure(SystemFileName));
    }

    QList<QByteArray> values;
    std::optional<JobOutcome> failed;
    const int first = ParameterTables::FirstSystemParameter;
    const int last = first + t.SystemParamCount - 1;
    for (int p = first; p <= last; ++p) {
        ctx.status.set(QStringLiteral("Parameter %1").arg(p));
        QByteArray value;
        const Read read = readParameter(ctx, commands::readSystemParameter(p), value);
        reads.done();
        if (read == Read::NoFurtherParameter) {
            reads.skip(last - p);
            break;
        }
        if (read == Read::Failed) {
            failed =
                failWith(ctx, QStringLiteral("Error - parameter %1 - Backup cancelled").arg(p));
            break;
        }
        values.append(value);
    }
    // Also after a failure: the line keeps what was read so far.
    if (!file.write(backupfile::systemValueLine(values))) {
        return failWith(ctx, writeFailure(SystemFileName));
    }
    if (failed) {
        return *failed;
    }
    return succeedWith(ctx, QStringLiteral("Finished"));
}

JobOutcome BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads)
{
    const ParameterTables& t = parameterTables();
    // The dots run from the start of the run until just before its last text.
    ctx.events.progressDots(true);
    const auto end = [&](const std::function<JobOutcome(JobContext&, const QString&)>& outcome,
                         const QString& text) {
        ctx.events.progressDots(false);
        return outcome(ctx, text);
    };
    BackupFileWriter file(backupFilePath(folder, RecipeFileName));
    if (!file.create()) {
        return end(failWith, QStringLiteral("Invalid directory name - please check"));
    }
    reads.beginStage(QStringLiteral("Recipes"));
    const Identification id = identifyForBackup(ctx);
    if (const auto why = unavailable(id, true)) {
        file.abandon();
        return end(failWith, *why);
    }
    const int names = NewUnit(id.reply) ? t.RecipeParamCount : t.RecipeParamCount - 1;
    if (!file.writeHead(backupfile::headerLine(id.reply, ctx.wallClock(), ctx.locale),
                        backupfile::recipeLabelLine(names))) {
        return end(failWith, writeFailure(RecipeFileName));
    }

    for (int r = 1; r <= recipeLimit; ++r) {
        ctx.clock().pumpEvents();
        ctx.status.set(QStringLiteral("Recipe %1").arg(r));
        if (!chosen(r)) {
            continue;
        }
        QList<QByteArray> values;
        for (int i = 0; i < t.RecipeParamCount; ++i) {
            const int p = t.RecipeParamNumbers[i];
            QByteArray value;
            const Read read = readParameter(ctx, commands::readRecipeParameter(r, p), value);
            reads.done();
            if (read == Read::NoFurtherParameter) {
                reads.skip(t.RecipeParamCount - 1 - i);
                break;
            }
            if (read == Read::NoFurtherRecipe) {
                // The unit has no recipe r, nor any after it: the backup is complete.
                reads.finish();
                ctx.status.set(QStringLiteral("Backup completed"));
                return end(succeedWith, QStringLiteral("Finished"));
            }
            if (read == Read::Failed) {
                return end(failWith,
                           QStringLiteral("Error - recipe %1 parameter %2 - Backup cancelled")
                               .arg(r)
                               .arg(p));
            }
            values.append(value);
        }
        if (!file.write(backupfile::recipeValueLine(r, values))) {
            return end(failWith, writeFailure(RecipeFileName));
        }
    }
    reads.finish();
    return end(succeedWith, QStringLiteral("Finished"));
}

} // namespace zcv
