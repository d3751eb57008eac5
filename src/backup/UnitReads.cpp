#include "UnitReads.h"

#include "Identification.h"
#include "ParameterTables.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

namespace zcv {
namespace {

enum class Read { Value, NoFurtherParameter, NoFurtherRecipe };

// What a read brought: a value, or the end of the unit's parameters or recipes. It fails with
// failureText when no reply came (of the kind the exchange tells) or the unit was busy.
Result<Read> readParameter(JobContext& ctx, const QByteArray& command, const QString& failureText,
                           QByteArray& value)
{
    const CommandReply reply = ctx.link.transferCommand(command, timing::CommandReplyWait.count());
    value = reply.text;
    if (!reply.received()) {
        return Failure{failureOf(*reply.missing), failureText};
    }
    if (value == commands::ReplyBusy) {
        return Failure{FailureKind::Refused, failureText};
    }
    if (value == commands::ReplyNoParameter) {
        return Read::NoFurtherParameter;
    }
    if (value == commands::ReplyNoRecipe) {
        return Read::NoFurtherRecipe;
    }
    return Read::Value;
}

// A unit that does not answer its identification at all is not there (unplugged, switched
// off, the wrong port), and one that stays busy cannot be read: the run ends before the sink
// takes anything, so that an earlier backup survives. The system run goes on with a busy unit.
Result<void> available(const Identification& id, bool busyEndsTheRun, const QString& job)
{
    if (id.missing) {
        return Failure{failureOf(*id.missing),
                       QStringLiteral("Error - no response - %1 cancelled").arg(job)};
    }
    if (id.gaveUp && busyEndsTheRun) {
        return Failure{FailureKind::Refused,
                       QStringLiteral("Error - controller busy - %1 cancelled").arg(job)};
    }
    return {};
}

Identification identifyUnlessKnown(JobContext& ctx, const KnownIdent& known)
{
    if (known) {
        Identification id;
        id.reply = *known;
        return id;
    }
    return identifyForBackup(ctx);
}

// "Backup cancelled", once the user has asked the job to stop: checked before each read, so
// that nothing goes out after the command in flight.
Result<void> notCancelled(JobContext& ctx, const QString& job)
{
    if (ctx.cancelRequested()) {
        return Failure{FailureKind::Cancelled, QStringLiteral("%1 cancelled").arg(job)};
    }
    return {};
}

// The unit identified and there, the sink told; nothing taken when it is not.
Result<void> identified(JobContext& ctx, UnitReadSink& sink, JobSteps& reads, const QString& job,
                        const KnownIdent& known, bool busyEndsTheRun)
{
    const Identification id = identifyUnlessKnown(ctx, known);
    Result<void> there = notCancelled(ctx, job);
    if (there) {
        there = available(id, busyEndsTheRun, job);
    }
    if (!there) {
        sink.abandon();
        return there;
    }
    if (const Result<void> taken = sink.identified(id.reply); !taken) {
        return taken;
    }
    reads.unitIdentified(id.reply);
    return {};
}

// The status line's dots while the recipes are read, off however the read is left.
class RecipeReadDots
{
public:
    explicit RecipeReadDots(JobEvents& events) : events_(events)
    {
        events_.report(ProgressDots{true});
    }
    ~RecipeReadDots() { events_.report(ProgressDots{false}); }
    RecipeReadDots(const RecipeReadDots&) = delete;
    RecipeReadDots& operator=(const RecipeReadDots&) = delete;

private:
    JobEvents& events_;
};

} // namespace

JobSteps plannedReads(JobEvents& events, bool recipesOnly, const RecipeChoice& chosen,
                      qint16 recipeLimit)
{
    const ParameterTables& t = parameterTables();
    qint64 chosenRecipes = 0;
    for (int r = 1; r <= recipeLimit; ++r) {
        chosenRecipes += chosen(r) ? 1 : 0;
    }
    // A unit may hold fewer recipes than asked for: its "?12" ends the run early.
    return JobSteps(events,
                    (recipesOnly ? 0 : t.SystemParamCount) + chosenRecipes * t.RecipeParamCount,
                    chosenRecipes > 0);
}

Result<void> readSystemParameters(JobContext& ctx, UnitReadSink& sink, JobSteps& reads,
                                  const QString& job, const KnownIdent& known)
{
    const ParameterTables& t = parameterTables();
    if (const Result<void> prepared = sink.prepare(); !prepared) {
        return prepared;
    }
    reads.beginStage(QStringLiteral("System parameters"));
    if (const Result<void> there = identified(ctx, sink, reads, job, known, false); !there) {
        return there;
    }

    QList<QByteArray> values;
    Result<void> read = {};
    const int first = ParameterTables::FirstSystemParameter;
    const int last = first + t.SystemParamCount - 1;
    for (int p = first; p <= last && (read = notCancelled(ctx, job)); ++p) {
        ctx.status.set(QStringLiteral("Parameter %1").arg(p));
        const QString failure =
            QStringLiteral("Error - parameter %1 - %2 cancelled").arg(p).arg(job);
        QByteArray value;
        const Result<Read> got =
            readParameter(ctx, commands::readSystemParameter(p), failure, value);
        reads.done();
        if (!got) {
            read = got.failure();
            break;
        }
        if (*got == Read::NoFurtherParameter) {
            reads.skip(last - p);
            break;
        }
        values.append(value);
    }
    // Also after a failure: the sink keeps what was read so far.
    if (const Result<void> kept = sink.systemValues(values); !kept) {
        return kept;
    }
    return read;
}

Result<void> readRecipes(JobContext& ctx, UnitReadSink& sink, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads, const QString& job,
                         const KnownIdent& known)
{
    const ParameterTables& t = parameterTables();
    // The dots run from the start of the read until just before its last text.
    const RecipeReadDots dots(ctx.events);
    if (const Result<void> prepared = sink.prepare(); !prepared) {
        return prepared;
    }
    reads.beginStage(QStringLiteral("Recipes"));
    if (const Result<void> there = identified(ctx, sink, reads, job, known, true); !there) {
        return there;
    }

    for (int r = 1; r <= recipeLimit; ++r) {
        ctx.clock().pumpEvents();
        ctx.status.set(QStringLiteral("Recipe %1").arg(r));
        if (!chosen(r)) {
            continue;
        }
        QList<QByteArray> values;
        for (int i = 0; i < t.RecipeParamCount; ++i) {
            if (const Result<void> going = notCancelled(ctx, job); !going) {
                return going;
            }
            const int p = t.RecipeParamNumbers[i];
            const QString failure = QStringLiteral("Error - recipe %1 parameter %2 - %3 cancelled")
                                        .arg(r)
                                        .arg(p)
                                        .arg(job);
            QByteArray value;
            const Result<Read> read =
                readParameter(ctx, commands::readRecipeParameter(r, p), failure, value);
            reads.done();
            if (!read) {
                return read.failure();
            }
            if (*read == Read::NoFurtherParameter) {
                reads.skip(t.RecipeParamCount - 1 - i);
                break;
            }
            if (*read == Read::NoFurtherRecipe) {
                // The unit has no recipe r, nor any after it: the run is complete.
                reads.finish();
                ctx.status.set(QStringLiteral("%1 completed").arg(job));
                return {};
            }
            values.append(value);
        }
        if (const Result<void> kept = sink.recipeValues(r, values); !kept) {
            return kept;
        }
    }
    reads.finish();
    return {};
}

JobOutcome reportRead(JobContext& ctx, const Result<void>& read)
{
    return read ? succeedWith(ctx, QStringLiteral("Finished")) : failWith(ctx, read.failure());
}

} // namespace zcv
