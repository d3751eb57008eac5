#include "RestoreRuns.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"
#include "Conversion.h"
#include "Identification.h"
#include "ParameterTables.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <limits>
#include <optional>

namespace zcv {
namespace {

const QString Finished = QStringLiteral("Finished");
const QString CommsError = QStringLiteral("Comms error - please check");

enum class Mode { Plain, Conversion, Refusal };

Mode modeFor(bool newFormatFile, bool newUnit)
{
    if (newFormatFile == newUnit) {
        return Mode::Plain;
    }
    return newUnit ? Mode::Conversion : Mode::Refusal;
}

// A write succeeds when a reply line came back that is no error code ("?10" and the like), or
// when exactly "!" arrived without its line end.
bool writeParameter(JobContext& ctx, const QByteArray& command)
{
    QByteArray reply;
    if (ctx.link.SendCommand(command, timing::CommandReplyWait.count(), reply) == 0) {
        return reply == commands::ReplyWritten;
    }
    return !reply.startsWith('?');
}

const QString FileNotFound = QStringLiteral("Backup File not found - please check directory");

// The common first step: the file must be there and readable.
bool openBackupFile(BackupFileReader& reader, const QString& path)
{
    return QFile::exists(path) && reader.open();
}

// What the reader runs before each byte: the window's events, pumped at most every few
// milliseconds. Pumping before every byte makes a large file take minutes on the real clock,
// and the window is no more responsive for it.
std::function<void()> keepWindowAlive(Clock& clock)
{
    constexpr qint64 PumpIntervalMs = 5;
    return [&clock, due = std::numeric_limits<qint64>::min()]() mutable {
        const qint64 now = clock.nowMs();
        if (now >= due) {
            clock.pumpEvents();
            due = now + PumpIntervalMs;
        }
    };
}

// Ends a run whose file cannot be used; nothing more of it is written.
JobOutcome cancelRun(JobContext& ctx, BackupFileReader& reader, const QString& why)
{
    reader.close();
    ctx.events.progressDots(false);
    return failWith(ctx, QStringLiteral("Error - %1 - Restore cancelled").arg(why));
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

// One line of the recipe file: field 0 is the recipe number, then one field per TAB.
struct Record
{
    QList<QByteArray> fields;
    bool endOfFile = false;
    bool tooLong = false; // a field reached the reader's limit; the record is incomplete

    // The field, or nothing when the record is too short to hold it or it is empty.
    std::optional<QByteArray> value(int k) const
    {
        if (k >= fields.size() || fields[k].isEmpty()) {
            return std::nullopt;
        }
        return fields[k];
    }
};

Record readRecord(BackupFileReader& reader)
{
    Record record;
    QByteArray field;
    while (true) {
        const auto end = reader.readField(field);
        record.fields.append(field);
        if (end == BackupFileReader::FieldEnd::LineEnd) {
            return record;
        }
        if (end == BackupFileReader::FieldEnd::EndOfFile) {
            record.endOfFile = true;
            return record;
        }
        if (end == BackupFileReader::FieldEnd::TooLong) {
            record.tooLong = true;
            return record;
        }
    }
}

// Field positions in a recipe record (field k holds the parameter at table position k - 1).
constexpr int TargetField = 4;  // "Moisture target", parameter 7
constexpr int OffsetField = 10; // "Moisture offset", parameter 19
constexpr int GainField = 11;   // "Moisture gain", parameter 20
constexpr int CalcField = 14;   // "Calc. %", parameter 25, copied to parameter 37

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
            const Record record = readRecord(reader);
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
    const ParameterTables& t = parameterTables();
    const QString path = backupFilePath(folder, RecipeFileName);
    BackupFileReader reader(path, keepWindowAlive(ctx.clock()));
    if (!openBackupFile(reader, path)) {
        ctx.events.progressDots(false);
        return failWith(ctx, FileNotFound);
    }
    ctx.status.clear();
    QByteArray ident;
    ctx.link.SendCommand(commands::Identify, timing::CommandReplyWait.count(), ident);
    const auto newFormatFile = reader.readHeader();
    if (!newFormatFile) {
        return stopOnDamagedFile(ctx, reader, RecipeFileName);
    }
    const Mode mode = modeFor(*newFormatFile, NewUnit(ident));
    steps.beginStage(QStringLiteral("Recipes"));

    bool dotsRunning = false;
    // Set once the end of the file is reached; a last record without a line end is still
    // written after "Finished" shows.
    std::optional<JobOutcome> finished;
    while (true) {
        Record record = readRecord(reader);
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
        if (mode == Mode::Refusal) {
            reader.close();
            ctx.events.progressDots(false);
            return failWith(ctx, QStringLiteral("Please Upgrade ZC05 Unit"));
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
        if (mode == Mode::Conversion) {
            const auto converted = conversion::convertRecipeCalibration(
                record.value(GainField).value_or(QByteArray()),
                record.value(OffsetField).value_or(QByteArray()));
            if (!converted) {
                reader.close();
                ctx.events.progressDots(false);
                return failWith(ctx, QStringLiteral("Error - recipe %1 moisture gain or offset is "
                                                    "no number - Restore cancelled")
                                         .arg(QString::fromLatin1(recipe)));
            }
            record.fields[GainField] = converted->gain;
            record.fields[OffsetField] = converted->offset;
        }

        const auto write = [&](int parameter, const QByteArray& value) {
            return writeParameter(ctx,
                                  commands::writeRecipeParameter(recipeNumber, parameter, value));
        };
        bool commsFailed = false;
        const int values = qMin<int>(int(record.fields.size()) - 1, MaxRecipeValues);
        for (int k = 1; k <= values; ++k) {
            if (!write(t.RecipeParamNumbers[k - 1], record.fields[k])) {
                ctx.status.set(CommsError);
                reader.close();
                commsFailed = true;
                break;
            }
            steps.done();
        }
        // Written again after every recipe, whatever happened above; replies are not looked at.
        for (const auto& [parameter, field] :
             {std::pair{19, OffsetField}, {7, TargetField}, {37, CalcField}}) {
            if (const auto value = record.value(field)) {
                write(parameter, *value);
            }
        }
        if (mode == Mode::Conversion) {
            write(36, "1"); // "Calibration Type": the current form
        }
        if (commsFailed) {
            ctx.events.progressDots(false);
            return JobOutcome::failure(CommsError);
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
        return failWith(ctx, FileNotFound);
    }
    // The unit may still be starting up: ask again, at most ten more times.
    constexpr int maxExtraRequests = 10;
    QByteArray ident;
    ctx.link.SendCommand(commands::Identify, timing::CommandReplyWait.count(), ident);
    for (int i = 0; i < maxExtraRequests && !ident.startsWith('Z'); ++i) {
        ctx.link.SendCommand(commands::Identify, timing::CommandReplyWait.count(), ident);
    }
    const auto newFormatFile = reader.readHeader();
    if (!newFormatFile) {
        return stopOnDamagedFile(ctx, reader, SystemFileName);
    }
    const Mode mode = modeFor(*newFormatFile, NewUnit(ident));

    if (mode == Mode::Conversion) {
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
            return failWith(ctx, QStringLiteral("Error - system moisture gain or offset is no "
                                                "number - Restore cancelled"));
        }
    }

    ctx.status.set(QStringLiteral("Restoring system parameters"));
    steps.beginStage(QStringLiteral("System parameters"));
    ctx.events.progressDots(true);
    QByteArray offset;
    QByteArray gain;
    QByteArray field;
    int p = ParameterTables::FirstSystemParameter;
    bool failed = false;
    const auto write = [&](int parameter, const QByteArray& value) {
        if (!writeParameter(ctx, commands::writeSystemParameter(parameter, value))) {
            reader.close();
            ctx.events.progressDots(false);
            ctx.status.set(CommsError);
            ctx.link.WaitMs(timing::SettlePause.count());
            failed = true;
        }
    };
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
        if (mode == Mode::Refusal) {
            ctx.events.progressDots(false);
            reader.close();
            return failWith(ctx, QStringLiteral("Please Upgrade ZC05 Unit"));
        }
        bool send = !(field.isEmpty() && end == BackupFileReader::FieldEnd::LineEnd);
        if (mode == Mode::Conversion) {
            switch (p) {
            case 102:
                field = conversion::convertMeterFlow(field);
                break;
            case 117:
                offset = field;
                break;
            case 118:
                gain = field;
                break;
            case 119:
                if (const auto c = conversion::convertSystemCalibration(gain, offset)) {
                    write(117, c->offset);
                    write(118, c->gain);
                }
                break;
            default:
                break;
            }
            send = send && p != 117 && p != 118 && p != 146;
        }
        if (send) {
            write(p, field);
        }
        ++p;
        if (mode == Mode::Conversion && p == 146) {
            write(146, "1"); // "Calibration Type": the current form
        }
        steps.done();
    }
    return JobOutcome::failure(CommsError);
}

JobOutcome RestoreSystem(JobContext& ctx, const QString& folder)
{
    JobSteps steps(ctx.events,
                   countSteps(backupFilePath(folder, SystemFileName), false, ctx.clock()));
    return RestoreSystem(ctx, folder, steps);
}

JobOutcome runRestore(JobContext& ctx, const QString& folder, bool recipesOnly)
{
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
