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
std::optional<Failure> cancelled(JobContext& ctx, const QString& job)
{
    if (!ctx.cancelRequested()) {
        return std::nullopt;
    }
    return Failure{FailureKind::Cancelled, QStringLiteral("%1 cancelled").arg(job)};
}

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

JobOutcome readSystemParameters(JobContext& ctx, UnitReadSink& sink, JobSteps& reads,
                                const QString& job, const KnownIdent& known)
{
    const ParameterTables& t = parameterTables();
    if (const Result<void> prepared = sink.prepare(); !prepared) {
        return failWith(ctx, prepared.failure());
    }
    reads.beginStage(QStringLiteral("System parameters"));
    const Identification id = identifyUnlessKnown(ctx, known);
    if (const auto stop = cancelled(ctx, job)) {
        sink.abandon();
        return failWith(ctx, *stop);
    }
    if (const Result<void> there = available(id, false, job); !there) {
        sink.abandon();
        return failWith(ctx, there.failure());
    }
    if (const Result<void> taken = sink.identified(id.reply); !taken) {
        return failWith(ctx, taken.failure());
    }
    reads.unitIdentified(id.reply);

    QList<QByteArray> values;
    std::optional<JobOutcome> failed;
    const int first = ParameterTables::FirstSystemParameter;
    const int last = first + t.SystemParamCount - 1;
    for (int p = first; p <= last; ++p) {
        if (const auto stop = cancelled(ctx, job)) {
            failed = failWith(ctx, *stop);
            break;
        }
        ctx.status.set(QStringLiteral("Parameter %1").arg(p));
        const QString failure =
            QStringLiteral("Error - parameter %1 - %2 cancelled").arg(p).arg(job);
        QByteArray value;
        const Result<Read> read =
            readParameter(ctx, commands::readSystemParameter(p), failure, value);
        reads.done();
        if (!read) {
            failed = failWith(ctx, read.failure());
            break;
        }
        if (*read == Read::NoFurtherParameter) {
            reads.skip(last - p);
            break;
        }
        values.append(value);
    }
    // Also after a failure: the sink keeps what was read so far.
    if (const Result<void> kept = sink.systemValues(values); !kept) {
        return failWith(ctx, kept.failure());
    }
    if (failed) {
        return *failed;
    }
    return succeedWith(ctx, QStringLiteral("Finished"));
}

JobOutcome readRecipes(JobContext& ctx, UnitReadSink& sink, const RecipeChoice& chosen,
                       qint16 recipeLimit, JobSteps& reads, const QString& job,
                       const KnownIdent& known)
{
    const ParameterTables& t = parameterTables();
    // The dots run from the start of the run until just before its last text.
    ctx.events.report(ProgressDots{true});
    const auto fail = [&](const Failure& failure) {
        ctx.events.report(ProgressDots{false});
        return failWith(ctx, failure);
    };
    const auto finish = [&] {
        ctx.events.report(ProgressDots{false});
        return succeedWith(ctx, QStringLiteral("Finished"));
    };
    if (const Result<void> prepared = sink.prepare(); !prepared) {
        return fail(prepared.failure());
    }
    reads.beginStage(QStringLiteral("Recipes"));
    const Identification id = identifyUnlessKnown(ctx, known);
    if (const auto stop = cancelled(ctx, job)) {
        sink.abandon();
        return fail(*stop);
    }
    if (const Result<void> there = available(id, true, job); !there) {
        sink.abandon();
        return fail(there.failure());
    }
    if (const Result<void> taken = sink.identified(id.reply); !taken) {
        return fail(taken.failure());
    }
    reads.unitIdentified(id.reply);

    for (int r = 1; r <= recipeLimit; ++r) {
        ctx.clock().pumpEvents();
        ctx.status.set(QStringLiteral("Recipe %1").arg(r));
        if (!chosen(r)) {
            continue;
        }
        QList<QByteArray> values;
        for (int i = 0; i < t.RecipeParamCount; ++i) {
            if (const auto stop = cancelled(ctx, job)) {
                return fail(*stop);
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
                return fail(read.failure());
            }
            if (*read == Read::NoFurtherParameter) {
                reads.skip(t.RecipeParamCount - 1 - i);
                break;
            }
            if (*read == Read::NoFurtherRecipe) {
                // The unit has no recipe r, nor any after it: the run is complete.
                reads.finish();
                ctx.status.set(QStringLiteral("%1 completed").arg(job));
                return finish();
            }
            values.append(value);
        }
        if (const Result<void> kept = sink.recipeValues(r, values); !kept) {
            return fail(kept.failure());
        }
    }
    reads.finish();
    return finish();
}

} // namespace zcv
