#include "BackupRuns.h"

#include "BackupFiles.h"
#include "Identification.h"
#include "ParameterTables.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <QFile>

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
// off, the wrong port): the run ends before it touches the backup file.
bool unitMissing(JobContext& ctx, const Identification& id, BackupFileWriter& file)
{
    if (id.answered) {
        return false;
    }
    file.abandon();
    ctx.status.set(QStringLiteral("Error - no response - Backup cancelled"));
    ctx.run.TransferAborted = true;
    return true;
}

void failWriting(JobContext& ctx, const char* fileName)
{
    ctx.status.set(QStringLiteral("Error writing %1 - Backup cancelled").arg(fileName));
    ctx.run.TransferAborted = true;
}

} // namespace

void BackupSystem(JobContext& ctx, const QString& folder)
{
    const ParameterTables& t = parameterTables();
    BackupFileWriter file(backupFilePath(folder, SystemFileName));
    if (!file.create()) {
        ctx.status.set(QStringLiteral("Invalid directory name - please check"));
        ctx.run.TransferAborted = true;
        return;
    }
    const Identification id = identifyForBackup(ctx);
    if (unitMissing(ctx, id, file)) {
        return;
    }
    const int names = NewUnit(id.reply) ? t.SystemParamCount : t.SystemParamCount - 1;
    if (!file.writeHead(backupfile::headerLine(id.reply, ctx.wallClock(), ctx.locale),
                        backupfile::systemLabelLine(names))) {
        failWriting(ctx, SystemFileName);
        return;
    }

    QList<QByteArray> values;
    const int last = ParameterTables::FirstSystemParameter + t.SystemParamCount - 1;
    for (int p = ParameterTables::FirstSystemParameter; p <= last && !ctx.run.TransferAborted;
         ++p) {
        ctx.status.set(QStringLiteral("Parameter %1").arg(p));
        ctx.progress.report(QStringLiteral("System parameters"),
                            p - ParameterTables::FirstSystemParameter, t.SystemParamCount);
        QByteArray value;
        const Read read = readParameter(ctx, commands::readSystemParameter(p), value);
        if (read == Read::NoFurtherParameter) {
            break;
        }
        if (read == Read::Failed) {
            ctx.status.set(QStringLiteral("Error - parameter %1 - Backup cancelled").arg(p));
            ctx.run.TransferAborted = true;
            break;
        }
        values.append(value);
    }
    // Also after a failure: the line keeps what was read so far.
    if (!file.write(backupfile::systemValueLine(values))) {
        failWriting(ctx, SystemFileName);
        return;
    }
    if (!ctx.run.TransferAborted) {
        ctx.status.set(QStringLiteral("Finished"));
    }
}

void BackupRecipes(JobContext& ctx, const QString& folder, const RecipeChoice& chosen)
{
    const ParameterTables& t = parameterTables();
    ctx.host.setProgressDots(true);
    BackupFileWriter file(backupFilePath(folder, RecipeFileName));
    if (!file.create()) {
        ctx.status.set(QStringLiteral("Invalid directory name - please check"));
        ctx.run.TransferAborted = true;
        ctx.host.setProgressDots(false);
        return;
    }
    const Identification id = identifyForBackup(ctx);
    if (unitMissing(ctx, id, file)) {
        ctx.host.setProgressDots(false);
        return;
    }
    if (id.gaveUp) {
        ctx.run.TransferAborted = true;
    }
    const int names = NewUnit(id.reply) ? t.RecipeParamCount : t.RecipeParamCount - 1;
    if (!file.writeHead(backupfile::headerLine(id.reply, ctx.wallClock(), ctx.locale),
                        backupfile::recipeLabelLine(names))) {
        ctx.host.setProgressDots(false);
        failWriting(ctx, RecipeFileName);
        return;
    }

    bool recipesEnded = false;
    for (int r = 1; r <= ctx.run.RecipeLimit && !ctx.run.TransferAborted && !recipesEnded; ++r) {
        ctx.clock().pumpEvents();
        ctx.status.set(QStringLiteral("Recipe %1").arg(r));
        ctx.progress.report(QStringLiteral("Recipes"), r - 1, ctx.run.RecipeLimit);
        if (!chosen(r)) {
            continue;
        }
        QList<QByteArray> values;
        bool complete = true;
        for (int i = 0; i < t.RecipeParamCount && !ctx.run.TransferAborted; ++i) {
            const int p = t.RecipeParamNumbers[i];
            QByteArray value;
            const Read read = readParameter(ctx, commands::readRecipeParameter(r, p), value);
            if (read == Read::NoFurtherParameter) {
                break;
            }
            if (read == Read::NoFurtherRecipe) {
                ctx.status.set(QStringLiteral("Backup completed"));
                recipesEnded = true;
                complete = false;
                break;
            }
            if (read == Read::Failed) {
                ctx.host.setProgressDots(false);
                ctx.status.set(QStringLiteral("Error - recipe %1 parameter %2 - Backup cancelled")
                                   .arg(r)
                                   .arg(p));
                ctx.run.TransferAborted = true;
                complete = false;
                break;
            }
            values.append(value);
        }
        if (complete && !file.write(backupfile::recipeValueLine(r, values))) {
            failWriting(ctx, RecipeFileName);
        }
    }
    ctx.host.setProgressDots(false);
    if (!ctx.run.TransferAborted) {
        ctx.status.set(QStringLiteral("Finished"));
    }
}

} // namespace zcv
