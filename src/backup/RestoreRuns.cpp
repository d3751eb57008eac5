#include "RestoreRuns.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"
#include "Conversion.h"
#include "Identification.h"
#include "ParameterTables.h"
#include "RestoreWrites.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <optional>

namespace zcv {
namespace {

const QString Finished = QStringLiteral("Finished");
const QString CommsError = QStringLiteral("Comms error - please check");

// A write succeeds when a reply line came back that is no error code ("?10" and the like), or
// when exactly "!" arrived without its line end. Nothing on success, else the failure's kind.
std::optional<FailureKind> writeParameter(JobContext& ctx, const QByteArray& command)
{
    const CommandReply reply = ctx.link.transferCommand(command, timing::CommandReplyWait.count());
    if (!reply.received()) {
        if (reply.text == commands::ReplyWritten) {
            return std::nullopt;
        }
        return failureOf(*reply.missing);
    }
    if (reply.text.startsWith('?')) {
        return FailureKind::Refused;
    }
    return std::nullopt;
}

const QString FileNotFound = QStringLiteral("Backup File not found - please check directory");

// The common first step: the file must be there and readable.
bool openBackupFile(BackupFileReader& reader, const QString& path)
{
    return QFile::exists(path) && reader.open();
}

// Ends a run whose file cannot be used; nothing more of it is written.
JobOutcome cancelRun(JobContext& ctx, BackupFileReader& reader, const QString& why)
{
    reader.close();
    ctx.events.progressDots(false);
    return failWith(ctx, FailureKind::BadFile,
                    QStringLiteral("Error - %1 - Restore cancelled").arg(why));
}

QString fieldTooLong(const char* fileName)
{
    return QStringLiteral("%1 has a value longer than %2 characters")
        .arg(QLatin1String(fileName))
        .arg(BackupFileReader::MaxFieldLength);
}

JobOutcome stopOnDamagedFile(JobContext& ctx, BackupFileReader& reader, const char* fileName)
{
    return cancelRun(ctx, reader, QStringLiteral("%1 has no @ marker").arg(fileName));
}

using Record = BackupFileReader::Record;

constexpr int MaxRecipeValues = 25;
constexpr int MaxRecipeNumber = 99;

// The steps of a restore from a file: its fields for the system file, the values of its
// records for the recipe file. Read ahead of the run, for its progress only.
qint64 countSteps(const QString& path, bool recipeFile, Clock& clock)
{
    BackupFileReader reader(path, keepWindowAlive(clock));
    if (!reader.open() || !reader.readHeader()) {
        return 0;
    }
    qint64 steps = 0;
    while (true) {
        if (recipeFile) {
            const Record record = reader.readRecord();
            if (record.tooLong) {
                return steps;
            }
            if (!record.fields[0].isEmpty()) {
                steps += qMin<qsizetype>(record.fields.size() - 1, MaxRecipeValues);
            }
            if (record.endOfFile) {
                return steps;
            }
        } else {
            QByteArray field;
            const auto end = reader.readField(field);
            if (end == BackupFileReader::FieldEnd::EndOfFile ||
                end == BackupFileReader::FieldEnd::TooLong) {
                return steps;
            }
            ++steps;
        }
    }
}

} // namespace

JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder, JobSteps& steps)
{
    const QString path = backupFilePath(folder, RecipeFileName);
    BackupFileReader reader(path, keepWindowAlive(ctx.clock()));
    if (!openBackupFile(reader, path)) {
        ctx.events.progressDots(false);
        return failWith(ctx, FailureKind::BadFile, FileNotFound);
    }
    ctx.status.clear();
    const QByteArray ident =
        ctx.link.transferCommand(commands::Identify, timing::CommandReplyWait.count()).text;
    const auto newFormatFile = reader.readHeader();
    if (!newFormatFile) {
        return stopOnDamagedFile(ctx, reader, RecipeFileName);
    }
    const RestoreMode mode = restoreModeFor(*newFormatFile, NewUnit(ident));
    steps.beginStage(QStringLiteral("Recipes"));

    bool dotsRunning = false;
    // Set once the end of the file is reached; a last record without a line end is still
    // written after "Finished" shows.
    std::optional<JobOutcome> finished;
    while (true) {
        const Record record = reader.readRecord();
        if (record.tooLong) {
            return cancelRun(ctx, reader, fieldTooLong(RecipeFileName));
        }
        if (record.endOfFile) {
            reader.close();
            ctx.events.progressDots(false);
            finished = succeedWith(ctx, Finished);
            ctx.link.WaitMs(timing::SettlePause.count());
        }
        const QByteArray recipe = record.fields[0];
        if (recipe.isEmpty()) {
            if (finished) {
                return *finished;
            }
            continue;
        }
        if (!finished) {
            ctx.status.set(QStringLiteral("Restoring Recipe ") + QString::fromLatin1(recipe));
            if (!dotsRunning) {
                ctx.events.progressDots(true);
                dotsRunning = true;
            }
        }
        if (mode == RestoreMode::Refusal) {
            reader.close();
            ctx.events.progressDots(false);
            return failWith(ctx, FailureKind::WrongUnit,
                            QStringLiteral("Please Upgrade ZC05 Unit"));
        }
        // Recipe 0 would address the system parameters: only a recipe of the unit is written.
        bool isNumber = false;
        const int recipeNumber = recipe.toInt(&isNumber);
        if (!isNumber || recipeNumber < 1 || recipeNumber > MaxRecipeNumber) {
            return cancelRun(ctx, reader,
                             QStringLiteral("recipe number %1 is not from 1 to %2")
                                 .arg(QString::fromLatin1(recipe))
                                 .arg(MaxRecipeNumber));
        }
        const auto writes = recipeWrites(record.fields, mode == RestoreMode::Conversion);
        if (!writes) {
            reader.close();
            ctx.events.progressDots(false);
            return failWith(ctx, FailureKind::BadFile,
                            QStringLiteral("Error - recipe %1 moisture gain or offset is "
                                           "no number - Restore cancelled")
                                .arg(QString::fromLatin1(recipe)));
        }

        const auto write = [&](const ParameterWrite& w) {
            return writeParameter(
                ctx, commands::writeRecipeParameter(recipeNumber, w.parameter, w.value));
        };
        std::optional<FailureKind> commsFailed;
        for (const ParameterWrite& w : writes->values) {
            commsFailed = write(w);
            if (commsFailed) {
                ctx.status.set(CommsError);
                reader.close();
                break;
            }
            steps.done();
        }
        // Replies of the follow-ups are not looked at.
        for (const ParameterWrite& w : writes->followUps) {
            write(w);
        }
        if (commsFailed) {
            ctx.events.progressDots(false);
            return JobOutcome::failure(*commsFailed, CommsError);
        }
        if (finished) {
            return *finished;
        }
    }
}

JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder)
{
    JobSteps steps(ctx.events,
                   countSteps(backupFilePath(folder, RecipeFileName), true, ctx.clock()));
    return RestoreRecipes(ctx, folder, steps);
}

JobOutcome RestoreSystem(JobContext& ctx, const QString& folder, JobSteps& steps)
{
    const QString path = backupFilePath(folder, SystemFileName);
    BackupFileReader reader(path, keepWindowAlive(ctx.clock()));
    if (!openBackupFile(reader, path)) {
        return failWith(ctx, FailureKind::BadFile, FileNotFound);
    }
    // The unit may still be starting up: ask again, at most ten more times.
    constexpr int maxExtraRequests = 10;
    const auto identify = [&] {
        return ctx.link.transferCommand(commands::Identify, timing::CommandReplyWait.count()).text;
    };
    QByteArray ident = identify();
    for (int i = 0; i < maxExtraRequests && !ident.startsWith('Z'); ++i) {
        ident = identify();
    }
    const auto newFormatFile = reader.readHeader();
    if (!newFormatFile) {
        return stopOnDamagedFile(ctx, reader, SystemFileName);
    }
    const RestoreMode mode = restoreModeFor(*newFormatFile, NewUnit(ident));

    if (mode == RestoreMode::Conversion) {
        // The gain and offset are sent converted once "Dry weight" is reached; a file whose gain
        // or offset cannot be converted is refused before anything of it is written.
        BackupFileReader scan(path, keepWindowAlive(ctx.clock()));
        scan.open();
        scan.readHeader();
        QList<QByteArray> fields;
        QByteArray field;
        while (fields.size() < 19) {
            const auto end = scan.readField(field);
            if (end == BackupFileReader::FieldEnd::EndOfFile ||
                end == BackupFileReader::FieldEnd::TooLong) {
                break; // a field too long stops the run below, before it is written
            }
            fields.append(field);
        }
        if (fields.size() == 19 && !conversion::convertSystemCalibration(fields[17], fields[16])) {
            reader.close();
            return failWith(ctx, FailureKind::BadFile,
                            QStringLiteral("Error - system moisture gain or offset is no "
                                           "number - Restore cancelled"));
        }
    }

    ctx.status.set(QStringLiteral("Restoring system parameters"));
    steps.beginStage(QStringLiteral("System parameters"));
    ctx.events.progressDots(true);
    SystemRestorePlan plan(mode == RestoreMode::Conversion);
    QByteArray field;
    std::optional<FailureKind> failed;
    while (!failed) {
        const auto end = reader.readField(field);
        if (end == BackupFileReader::FieldEnd::EndOfFile) {
            reader.close();
            ctx.events.progressDots(false);
            const JobOutcome outcome = succeedWith(ctx, Finished);
            ctx.link.WaitMs(timing::SettlePause.count());
            return outcome;
        }
        if (end == BackupFileReader::FieldEnd::TooLong) {
            return cancelRun(ctx, reader, fieldTooLong(SystemFileName));
        }
        if (mode == RestoreMode::Refusal) {
            ctx.events.progressDots(false);
            reader.close();
            return failWith(ctx, FailureKind::WrongUnit,
                            QStringLiteral("Please Upgrade ZC05 Unit"));
        }
        // After a failed write the remaining writes of the field still go out; then the run ends.
        for (const ParameterWrite& w :
             plan.next(field, end == BackupFileReader::FieldEnd::LineEnd)) {
            if (const auto why =
                    writeParameter(ctx, commands::writeSystemParameter(w.parameter, w.value))) {
                reader.close();
                ctx.events.progressDots(false);
                ctx.status.set(CommsError);
                ctx.link.WaitMs(timing::SettlePause.count());
                failed = failed ? failed : why;
            }
        }
        steps.done();
    }
    return JobOutcome::failure(*failed, CommsError);
}

JobOutcome RestoreSystem(JobContext& ctx, const QString& folder)
{
    JobSteps steps(ctx.events,
                   countSteps(backupFilePath(folder, SystemFileName), false, ctx.clock()));
    return RestoreSystem(ctx, folder, steps);
}

JobOutcome runRestore(JobContext& ctx, const QString& folder, bool recipesOnly, TransferMode mode)
{
    const TransferModeScope transfer(ctx.link, mode);
    ctx.status.clear();
    const qint64 systemSteps =
        recipesOnly ? 0 : countSteps(backupFilePath(folder, SystemFileName), false, ctx.clock());
    JobSteps steps(ctx.events, systemSteps + countSteps(backupFilePath(folder, RecipeFileName),
                                                        true, ctx.clock()));
    if (!recipesOnly) {
        const JobOutcome system = RestoreSystem(ctx, folder, steps);
        if (!system.succeeded) {
            return system;
        }
    }
    return RestoreRecipes(ctx, folder, steps);
}

} // namespace zcv
