#include "RestoreRuns.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"
#include "Conversion.h"
#include "Identification.h"
#include "ParameterTables.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

#include <limits>

namespace zcv {
namespace {

const QString Finished = QStringLiteral("Finished");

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

// The common first steps: the file must be there and readable.
bool openBackupFile(JobContext& ctx, BackupFileReader& reader, const QString& path)
{
    ctx.run.TransferAborted = false;
    if (!QFile::exists(path) || !reader.open()) {
        ctx.status.set(QStringLiteral("Backup File not found - please check directory"));
        ctx.run.TransferAborted = true;
        return false;
    }
    return true;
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
void cancelRun(JobContext& ctx, BackupFileReader& reader, const QString& why)
{
    reader.close();
    ctx.host.setProgressDots(false);
    ctx.status.set(QStringLiteral("Error - %1 - Restore cancelled").arg(why));
    ctx.run.TransferAborted = true;
}

QString fieldTooLong(const char* fileName)
{
    return QStringLiteral("%1 has a value longer than %2 characters")
        .arg(QLatin1String(fileName))
        .arg(BackupFileReader::MaxFieldLength);
}

void stopOnDamagedFile(JobContext& ctx, BackupFileReader& reader, const char* fileName)
{
    reader.close();
    ctx.host.setProgressDots(false);
    ctx.status.set(QStringLiteral("Error - %1 has no @ marker - Restore cancelled").arg(fileName));
    ctx.run.TransferAborted = true;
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

} // namespace

void RestoreRecipes(JobContext& ctx, const QString& folder)
{
    const ParameterTables& t = parameterTables();
    BackupFileReader reader(backupFilePath(folder, RecipeFileName), keepWindowAlive(ctx.clock()));
    if (!openBackupFile(ctx, reader, backupFilePath(folder, RecipeFileName))) {
        ctx.host.setProgressDots(false);
        return;
    }
    ctx.status.clear();
    QByteArray ident;
    ctx.link.SendCommand(commands::Identify, timing::CommandReplyWait.count(), ident);
    const auto newFormatFile = reader.readHeader();
    if (!newFormatFile) {
        stopOnDamagedFile(ctx, reader, RecipeFileName);
        return;
    }
    const Mode mode = modeFor(*newFormatFile, NewUnit(ident));

    bool runEnds = false;
    while (!runEnds) {
        Record record = readRecord(reader);
        if (record.tooLong) {
            cancelRun(ctx, reader, fieldTooLong(RecipeFileName));
            break;
        }
        if (record.endOfFile) {
            reader.close();
            ctx.host.setProgressDots(false);
            ctx.status.set(Finished);
            ctx.link.WaitMs(timing::SettlePause.count());
            runEnds = true;
        }
        const QByteArray recipe = record.fields[0];
        if (recipe.isEmpty()) {
            continue;
        }
        if (ctx.status.text() != Finished) {
            ctx.status.set(QStringLiteral("Restoring Recipe ") + QString::fromLatin1(recipe));
            if (!ctx.host.progressDotsRunning()) {
                ctx.host.setProgressDots(true);
            }
        }
        if (mode == Mode::Refusal) {
            ctx.status.set(QStringLiteral("Please Upgrade ZC05 Unit"));
            reader.close();
            break;
        }
        // Recipe 0 would address the system parameters: only a recipe of the unit is written.
        bool isNumber = false;
        const int recipeNumber = recipe.toInt(&isNumber);
        if (!isNumber || recipeNumber < 1 || recipeNumber > MaxRecipeNumber) {
            cancelRun(ctx, reader,
                      QStringLiteral("recipe number %1 is not from 1 to %2")
                          .arg(QString::fromLatin1(recipe))
                          .arg(MaxRecipeNumber));
            break;
        }
        if (mode == Mode::Conversion) {
            const auto converted = conversion::convertRecipeCalibration(
                record.value(GainField).value_or(QByteArray()),
                record.value(OffsetField).value_or(QByteArray()));
            if (!converted) {
                ctx.status.set(QStringLiteral("Error - recipe %1 moisture gain or offset is no "
                                              "number - Restore cancelled")
                                   .arg(QString::fromLatin1(recipe)));
                ctx.run.TransferAborted = true;
                reader.close();
                break;
            }
            record.fields[GainField] = converted->gain;
            record.fields[OffsetField] = converted->offset;
        }

        const auto write = [&](int parameter, const QByteArray& value) {
            return writeParameter(ctx,
                                  commands::writeRecipeParameter(recipeNumber, parameter, value));
        };
        const int values = qMin<int>(int(record.fields.size()) - 1, MaxRecipeValues);
        for (int k = 1; k <= values; ++k) {
            if (!write(t.RecipeParamNumbers[k - 1], record.fields[k])) {
                ctx.status.set(QStringLiteral("Comms error - please check"));
                reader.close();
                runEnds = true;
                break;
            }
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
        ctx.progress.report(QStringLiteral("Recipes"), recipeNumber, MaxRecipeNumber);
    }
    ctx.host.setProgressDots(false);
}

void RestoreSystem(JobContext& ctx, const QString& folder)
{
    const QString path = backupFilePath(folder, SystemFileName);
    BackupFileReader reader(path, keepWindowAlive(ctx.clock()));
    if (!openBackupFile(ctx, reader, path)) {
        return;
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
        stopOnDamagedFile(ctx, reader, SystemFileName);
        return;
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
            ctx.status.set(QStringLiteral("Error - system moisture gain or offset is no number - "
                                          "Restore cancelled"));
            ctx.run.TransferAborted = true;
            return;
        }
    }

    ctx.status.set(QStringLiteral("Restoring system parameters"));
    ctx.host.setProgressDots(true);
    QByteArray offset;
    QByteArray gain;
    QByteArray field;
    int p = ParameterTables::FirstSystemParameter;
    bool failed = false;
    const auto write = [&](int parameter, const QByteArray& value) {
        if (!writeParameter(ctx, commands::writeSystemParameter(parameter, value))) {
            reader.close();
            ctx.host.setProgressDots(false);
            ctx.status.set(QStringLiteral("Comms error - please check"));
            ctx.link.WaitMs(timing::SettlePause.count());
            failed = true;
        }
    };
    while (!failed) {
        const auto end = reader.readField(field);
        if (end == BackupFileReader::FieldEnd::EndOfFile) {
            reader.close();
            ctx.host.setProgressDots(false);
            ctx.status.set(Finished);
            ctx.link.WaitMs(timing::SettlePause.count());
            return;
        }
        if (end == BackupFileReader::FieldEnd::TooLong) {
            cancelRun(ctx, reader, fieldTooLong(SystemFileName));
            return;
        }
        if (mode == Mode::Refusal) {
            ctx.status.set(QStringLiteral("Please Upgrade ZC05 Unit"));
            ctx.host.setProgressDots(false);
            reader.close();
            return;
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
        ctx.progress.report(QStringLiteral("System parameters"), p - 101, 46);
    }
}

void runRestore(JobContext& ctx, const QString& folder, bool recipesOnly)
{
    ctx.status.clear();
    ctx.host.setPagesEnabled(false);
    if (recipesOnly) {
        RestoreRecipes(ctx, folder);
    } else {
        RestoreSystem(ctx, folder);
        if (ctx.status.text() == Finished) {
            RestoreRecipes(ctx, folder);
        }
    }
    ctx.host.setPagesEnabled(true);
}

} // namespace zcv
