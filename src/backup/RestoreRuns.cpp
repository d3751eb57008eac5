#include "RestoreRuns.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"
#include "BackupFolderLock.h"
#include "Identification.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

namespace zcv {
namespace {

const QString Restore = QStringLiteral("Restore");
const QString Finished = QStringLiteral("Finished");
const QString CommsError = QStringLiteral("Comms error - please check");

// A write succeeds when a reply line came back that is no error code ("?10" and the like), or
// when exactly "!" arrived without its line end. A failed one is a comms error.
Result<void> writeParameter(JobContext& ctx, const QByteArray& command)
{
    const CommandReply reply = ctx.link.transferCommand(command, timing::CommandReplyWait.count());
    if (!reply.received()) {
        if (reply.text == commands::ReplyWritten) {
            return {};
        }
        return Failure{failureOf(*reply.missing), CommsError};
    }
    if (reply.text.startsWith('?')) {
        return Failure{FailureKind::Refused, CommsError};
    }
    return {};
}

QByteArray identify(JobContext& ctx)
{
    return ctx.link.transferCommand(commands::Identify, timing::CommandReplyWait.count()).text;
}

// Checked before each write, so that nothing goes out after the write in flight.
Result<void> notCancelled(JobContext& ctx, const RestoreProgress& progress)
{
    if (ctx.cancelRequested()) {
        return Failure{FailureKind::Cancelled,
                       restoreCancelledText(progress.writeSent, progress.snapshotEntry)};
    }
    return {};
}

QByteArray writeCommand(const RestoreStep& step)
{
    return step.recipe == 0 ? commands::writeSystemParameter(step.write.parameter, step.write.value)
                            : commands::writeRecipeParameter(step.recipe, step.write.parameter,
                                                             step.write.value);
}

// The status line's progress dots for one run: on from its first text about the values, off
// once before its last text, and off however the run is left.
class DotsWhileRunning
{
public:
    explicit DotsWhileRunning(JobEvents& events) : events_(events) {}
    ~DotsWhileRunning() { stop(); }
    DotsWhileRunning(const DotsWhileRunning&) = delete;
    DotsWhileRunning& operator=(const DotsWhileRunning&) = delete;

    void start()
    {
        if (!running_) {
            events_.report(ProgressDots{true});
            running_ = true;
        }
    }
    void stop()
    {
        if (running_) {
            events_.report(ProgressDots{false});
            running_ = false;
        }
    }

private:
    JobEvents& events_;
    bool running_ = false;
};

// Sends the plan, step by step, until it ends: at a refusal, after the line or field of a
// failed write, or at the end of the file (a recipe line after it is still sent). A failed
// write's text shows at once, as the run goes on to the end of its line or field; the run's
// other texts come as it ends.
JobOutcome sendPlan(JobContext& ctx, const RestorePlan& plan, JobSteps& steps,
                    RestoreProgress& progress)
{
    DotsWhileRunning dots(ctx.events);
    std::optional<JobOutcome> finished;
    Result<void> writes = {}; // the first failed write's failure
    for (const RestoreStep& step : plan.steps()) {
        switch (step.kind) {
        case RestoreStep::BeginStage:
            steps.beginStage(step.text);
            break;
        case RestoreStep::Announce:
            ctx.status.set(step.text);
            dots.start();
            break;
        case RestoreStep::Write: {
            if (!writes && step.check == RestoreStep::RecipeValue) {
                break; // a line's values end at the first that fails
            }
            if (const Result<void> going = notCancelled(ctx, progress); !going) {
                dots.stop();
                return failWith(ctx, going.failure());
            }
            const Result<void> written = writeParameter(ctx, writeCommand(step));
            progress.writeSent = true;
            if (written && step.check == RestoreStep::RecipeValue) {
                steps.done();
            } else if (!written && step.check == RestoreStep::RecipeValue) {
                writes = written;
                ctx.status.set(written.text());
            } else if (!written && step.check == RestoreStep::SystemValue) {
                if (writes) {
                    writes = written;
                }
                dots.stop();
                ctx.status.set(written.text());
                ctx.link.WaitMs(timing::SettlePause.count());
            }
            break;
        }
        case RestoreStep::EndOfField:
            steps.done();
            [[fallthrough]];
        case RestoreStep::EndOfLine:
            if (!writes) {
                dots.stop();
                return JobOutcome::failure(writes.failure()); // the text shows already
            }
            break;
        case RestoreStep::Finish: // a last line without its CR is still sent after it
            dots.stop();
            finished = succeedWith(ctx, Finished);
            ctx.link.WaitMs(timing::SettlePause.count());
            break;
        case RestoreStep::Refuse:
            dots.stop();
            return failWith(ctx, step.refusal.failure(Restore));
        }
    }
    // A plan that does not end at a refusal has reached the end of its file.
    return finished.value();
}

// Each run identifies the unit, plans its writes from the reply, lets beforeWrites (when
// given) have its say, and then sends the plan.
JobOutcome sendAfter(JobContext& ctx, const QByteArray& ident, const BackupFileValues& file,
                     JobSteps& steps, std::optional<RestorePlan>& sent, RestoreProgress& progress,
                     const BeforeFirstWrite& beforeWrites)
{
    if (const Result<void> going = notCancelled(ctx, progress); !going) {
        return failWith(ctx, going.failure());
    }
    sent.emplace(file, restoreModeFor(file.newFormat, NewUnit(ident)));
    if (beforeWrites) {
        if (JobOutcome before = beforeWrites(ident); !before.succeeded()) {
            return before;
        }
    }
    return sendPlan(ctx, *sent, steps, progress);
}

JobOutcome restoreRecipesFrom(JobContext& ctx, const BackupFileValues& file, JobSteps& steps,
                              std::optional<RestorePlan>& sent, RestoreProgress& progress,
                              const BeforeFirstWrite& beforeWrites = {})
{
    if (!file.found) {
        return failWith(ctx, FailureKind::BadFile, backupFileNotFound());
    }
    ctx.status.clear();
    return sendAfter(ctx, identify(ctx), file, steps, sent, progress, beforeWrites);
}

JobOutcome restoreSystemFrom(JobContext& ctx, const BackupFileValues& file, JobSteps& steps,
                             std::optional<RestorePlan>& sent, RestoreProgress& progress,
                             const BeforeFirstWrite& beforeWrites = {})
{
    if (!file.found) {
        return failWith(ctx, FailureKind::BadFile, backupFileNotFound());
    }
    // The unit may still be starting up: ask again, at most ten more times, unless the user
    // stops the job meanwhile.
    constexpr int maxExtraRequests = 10;
    QByteArray ident = identify(ctx);
    for (int i = 0; i < maxExtraRequests && !ident.startsWith('Z') && !ctx.cancelRequested(); ++i) {
        ident = identify(ctx);
    }
    return sendAfter(ctx, ident, file, steps, sent, progress, beforeWrites);
}

BackupFileValues readFile(const QString& folder, const char* fileName, Clock& clock)
{
    return readBackupFileValues(folder, fileName, keepWindowAlive(clock));
}

} // namespace

QString restoreCancelledText(bool writeSent, const QString& snapshotEntry)
{
    if (!writeSent) {
        return QStringLiteral("Restore cancelled - nothing was written");
    }
    const QString text = QStringLiteral("Restore cancelled - the unit holds part of the restore");
    return snapshotEntry.isEmpty()
               ? text
               : QStringLiteral("%1; Backup History can restore the entry of %2")
                     .arg(text, snapshotEntry);
}

JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder, JobSteps& steps)
{
    std::optional<RestorePlan> sent;
    RestoreProgress progress;
    return restoreRecipesFrom(ctx, readFile(folder, RecipeFileName, ctx.clock()), steps, sent,
                              progress);
}

JobOutcome RestoreRecipes(JobContext& ctx, const QString& folder)
{
    const BackupFileValues file = readFile(folder, RecipeFileName, ctx.clock());
    JobSteps steps(ctx.events, file.restoreSteps());
    std::optional<RestorePlan> sent;
    RestoreProgress progress;
    return restoreRecipesFrom(ctx, file, steps, sent, progress);
}

JobOutcome RestoreSystem(JobContext& ctx, const QString& folder, JobSteps& steps)
{
    std::optional<RestorePlan> sent;
    RestoreProgress progress;
    return restoreSystemFrom(ctx, readFile(folder, SystemFileName, ctx.clock()), steps, sent,
                             progress);
}

JobOutcome RestoreSystem(JobContext& ctx, const QString& folder)
{
    const BackupFileValues file = readFile(folder, SystemFileName, ctx.clock());
    JobSteps steps(ctx.events, file.restoreSteps());
    std::optional<RestorePlan> sent;
    RestoreProgress progress;
    return restoreSystemFrom(ctx, file, steps, sent, progress);
}

RestoreFiles readRestoreFiles(const QString& folder, bool recipesOnly, Clock& clock)
{
    RestoreFiles files;
    if (!recipesOnly) {
        files.system = readFile(folder, SystemFileName, clock);
    }
    files.recipes = readFile(folder, RecipeFileName, clock);
    return files;
}

JobOutcome runRestore(JobContext& ctx, RestoreFiles& files, bool recipesOnly, TransferMode mode)
{
    JobSteps steps(ctx.events, files.system.restoreSteps() + files.recipes.restoreSteps());
    return runRestore(ctx, files, recipesOnly, mode, steps);
}

JobOutcome runRestore(JobContext& ctx, RestoreFiles& files, bool recipesOnly, TransferMode mode,
                      JobSteps& steps, const BeforeFirstWrite& beforeWrites)
{
    const TransferModeScope transfer(ctx.link, mode);
    ctx.status.clear();
    if (recipesOnly) {
        return restoreRecipesFrom(ctx, files.recipes, steps, files.recipePlan, files.progress,
                                  beforeWrites);
    }
    const JobOutcome system =
        restoreSystemFrom(ctx, files.system, steps, files.systemPlan, files.progress, beforeWrites);
    if (!system.succeeded()) {
        return system;
    }
    return restoreRecipesFrom(ctx, files.recipes, steps, files.recipePlan, files.progress);
}

JobOutcome runRestore(JobContext& ctx, const QString& folder, bool recipesOnly, TransferMode mode)
{
    if (const Result<void> settled = settleBackupFolder(folder, Restore); !settled) {
        return failWith(ctx, settled.failure());
    }
    RestoreFiles files = readRestoreFiles(folder, recipesOnly, ctx.clock());
    return runRestore(ctx, files, recipesOnly, mode);
}

} // namespace zcv
