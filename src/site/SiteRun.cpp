/*
 * Runs one backup or compare job per chosen unit, several at once, and gathers what each finds in
 * a list of reports. start() takes the site lock and hands the group a callback to beginUnit(),
 * whose end callback fills the unit's report before it tells the group. The group's signals then
 * lead to attemptEnded() or leftWaiting(), which settle the outcome and log the unit, and at last
 * to unitsEnded(), which runs the end step and frees the lock. A unit is known throughout by its
 * index in reports_.
 */
#include "SiteRun.h"

#include "SiteLog.h"

#include "app/NoPrompts.h"
#include "backup/BackupFileValues.h"
#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/CompareJob.h"

#include <QDir>

namespace zcv {
namespace {

// What a unit's job hands back besides its outcome.
struct UnitFindings
{
    BackupChange change;
    std::optional<Comparison> comparison;
    QString recipes;
};
using UnitResult = JobResult<UnitFindings>;

QString folderRecipes(const QString& folder)
{
    // Reads the folder itself after the job, whatever the job's outcome, so a compare's findings
    // name recipes as a backup's do.
    return recipeRangesText(readBackupFileValues(folder, RecipeFileName, [] {}).recipes());
}

// A unit's name as a file name: what a file system could take as a path or reject becomes "_".
QString traceFileName(const QString& unit)
{
    QString name;
    for (const QChar c : unit) {
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                           c == QLatin1Char('_') || c == QLatin1Char('.');
        name += plain ? c : QLatin1Char('_');
    }
    if (name.startsWith(QLatin1Char('.'))) {
        name[0] = QLatin1Char('_');
    }
    return name + QStringLiteral(".trace");
}

// The body of a unit's job, which runs on the line's thread. What it finds goes back in the
// result; it does not touch the SiteRun.
UnitResult runUnit(JobContext& line, SiteTask task, const SiteUnit& unit, const QString& folder,
                   TransferMode mode)
{
    // A unit's texts stay its own: a site run shows each unit's result, and the status line of a
    // window that lends its session goes on saying that the site runs.
    StatusLine quiet;
    JobContext ctx{line.link,      quiet,      line.prompts,
                   line.events,    line.run,   line.cancelRequested,
                   line.wallClock, line.locale};
    UnitFindings found;
    if (task == SiteTask::Compare) {
        CompareRequest request;
        request.folder = folder;
        request.recipesOnly = unit.recipesOnly;
        request.mode = mode;
        const CompareResult compared = runCompare(ctx, request);
        // Without a value the comparison stays empty, which later reads as "-" and not as 0
        // differences.
        if (const Comparison* comparison = compared.value()) {
            found.comparison = *comparison;
        }
        found.recipes = folderRecipes(folder);
        return {compared.outcome(), found};
    }
    if (!QDir().mkpath(folder)) {
        return JobOutcome::failure(
            FailureKind::DiskWrite,
            QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder)));
    }
    BackupRequest request{folder, unit.recipesOnly, [](int) { return true; }, 99, mode};
    request.keepUnchanged = true;
    const BackupResult backup = runBackupWithChanges(ctx, request);
    if (const BackupChange* change = backup.value()) {
        found.change = *change;
    }
    found.recipes = folderRecipes(folder);
    return {backup.outcome(), found};
}

} // namespace

QString siteTaskText(SiteTask task)
{
    return task == SiteTask::Backup ? QStringLiteral("backup") : QStringLiteral("compare");
}

// The clock is kept as a bare pointer, so a clock passed in must outlive the run that uses these
// lines.
SiteRun::LineFor ownUnitLines(LineSession::PortFactory makePort, Clock* clock)
{
    // Without a clock, each unit's run has a real one of its own.
    return [makePort, clock](const SiteUnit&) { return UnitLine{makePort, clock}; };
}

bool worthRetrying(FailureKind kind)
{
    return kind == FailureKind::NoAnswer || kind == FailureKind::PortFailed ||
           kind == FailureKind::InUse;
}

SiteRun::SiteRun(Site site, SiteRunOptions options, QString configPath, LineFor lineFor)
    : site_(std::move(site)), options_(std::move(options)), configPath_(std::move(configPath)),
      lineFor_(std::move(lineFor))
{
    // The list is filled only here, so an index names the same unit for the run's whole life. A
    // name in only that matches no unit goes unnoticed until start() rejects it.
    for (const SiteUnit& unit : std::as_const(site_.units)) {
        if (options_.only.isEmpty() || options_.only.contains(unit.name, Qt::CaseInsensitive)) {
            UnitReport report;
            report.unit = unit;
            report.folder = site_.unitFolder(unit, options_.root);
            reports_.append(report);
        }
    }
}

// The group ends each unit's job at once and waits for its thread, before the clocks of the
// units' lines go.
SiteRun::~SiteRun() = default;

bool SiteRun::allWell() const
{
    // A unit without an outcome yet counts as not well; a run of no units is well.
    for (const UnitReport& report : reports_) {
        if (!report.succeeded() || (report.comparison && report.comparison->differences() > 0)) {
            return false;
        }
    }
    return true;
}

Result<void> SiteRun::start()
{
    // Checked before the disk is touched, so a mistyped name leaves no folder and no lock behind.
    for (const QString& name : std::as_const(options_.only)) {
        const bool known =
            std::any_of(site_.units.cbegin(), site_.units.cend(), [&](const SiteUnit& u) {
                return u.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (!known) {
            return Failure{FailureKind::Usage,
                           QStringLiteral("%1 has no unit \"%2\"").arg(site_.filePath, name)};
        }
    }
    if (!QDir().mkpath(options_.root)) {
        return Failure{FailureKind::DiskWrite, QStringLiteral("cannot make the folder %1")
                                                   .arg(QDir::toNativeSeparators(options_.root))};
    }
    lock_ = std::make_unique<QLockFile>(siteLockPath(options_.root));
    // A site run of many units takes long: only a holder that is gone makes the lock stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // The error must be read before the lock object goes. LockFailedError means that another
        // holder has the lock; other errors, such as a missing permission, mean that the lock file
        // could not be made.
        const bool held = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (held) {
            return Failure{FailureKind::InUse, QStringLiteral("site in use")};
        }
        return Failure{FailureKind::DiskWrite, QStringLiteral("cannot lock the folder %1")
                                                   .arg(QDir::toNativeSeparators(options_.root))};
    }
    startedAt_ = options_.wallClock();
    RunGroup::Policy policy;
    policy.limit = options_.jobs;
    policy.retries = site_.retries;
    policy.worthRetrying = [](const JobOutcome& outcome) {
        return outcome.kind() && worthRetrying(*outcome.kind());
    };
    group_ =
        std::make_unique<RunGroup>(int(reports_.size()), policy,
                                   [this](int index, std::function<void(const JobOutcome&)> ended) {
                                       return beginUnit(index, std::move(ended));
                                   });
    // Connected before start(), so that no end is missed, even one that comes while start() still
    // runs.
    connect(group_.get(), &RunGroup::attemptEnded, this, &SiteRun::attemptEnded);
    connect(group_.get(), &RunGroup::leftWaiting, this, &SiteRun::leftWaiting);
    connect(group_.get(), &RunGroup::finished, this, &SiteRun::unitsEnded);
    group_->start();
    return {};
}

Result<std::unique_ptr<UnitRun>> SiteRun::beginUnit(int index,
                                                    std::function<void(const JobOutcome&)> ended)
{
    UnitReport& report = reports_[index];
    report.attempts = group_->attempts(index);
    // A site run asks nothing: it replaces without asking, and nobody sits at a unit's questions.
    static NoPrompts noPrompts;
    UnitLine line = lineFor_(report.unit);
    line.configPath = configPath_;
    auto run = std::make_unique<UnitRun>(line, noPrompts);
    UnitRun* unitRun = run.get();
    run->openFirst(report.unit.address);
    const qint64 startMs = run->session().clock().nowMs();
    // A session lent by a window is not traced: it carries that window's own jobs too.
    if (!options_.traceDir.isEmpty() && !line.shared) {
        const QString path = QDir(options_.traceDir).filePath(traceFileName(report.unit.name));
        // unitStarted is sent on this failure too, so that a listener sees a start before the end
        // of the attempt.
        if (const Result<void> traced = run->trace(path, options_.traceTitle); !traced) {
            emit unitStarted(index, startMs);
            return traced.failure();
        }
    }
    // Shared, so that the end callback can cut the connection after this method has returned.
    const auto progress = std::make_shared<QMetaObject::Connection>(
        connect(&run->session(), &LineSession::jobEvent, this, [this, index](const JobEvent& e) {
            if (const JobProgress* p = e.as<JobProgress>()) {
                emit unitProgress(index, *p, e.atMs());
            }
        }));
    // Copies for the job, which runs on another thread and must not read the report or the options
    // from there.
    const SiteTask task = options_.task;
    const SiteUnit unit = report.unit;
    const QString folder = report.folder;
    const TransferMode mode =
        (options_.fast || unit.fast) ? TransferMode::Fast : TransferMode::Paced;
    emit unitStarted(index, startMs);
    const bool started = run->start<UnitResult>(
        [=](JobContext& ctx) { return runUnit(ctx, task, unit, folder, mode); }, this,
        [this, index, unitRun, startMs, progress, ended](const UnitResult& result) {
            disconnect(*progress); // a window's session goes on after the unit
            UnitReport& r = reports_[index];
            // Added up over the attempts: one of 4000 ms and a retry of 2500 ms give 6500 ms. Both
            // times come from the session's clock, so they can be subtracted.
            r.ms += unitRun->session().clock().nowMs() - startMs;
            if (const UnitFindings* found = result.value()) {
                r.change = found->change;
                r.comparison = found->comparison;
                r.recipes = found->recipes;
            }
            // Comes last, so that the report is filled in before the group hears of the end and
            // the log row is written.
            ended(result.outcome());
        });
    if (!started) {
        // A borrowed session runs a job of its window's: the line is in use; tried again later.
        disconnect(*progress);
        return Failure{FailureKind::InUse, QStringLiteral("the line runs another job")};
    }
    return run;
}

void SiteRun::attemptEnded(int index, const JobOutcome& outcome, bool final)
{
    UnitReport& report = reports_[index];
    // A later attempt replaces the outcome of an earlier one, and only the final one gets a row.
    report.outcome = outcome;
    if (final) {
        logRow(report);
    }
    emit unitEnded(index, final);
}

void SiteRun::leftWaiting(int index)
{
    // A unit that never started, or waited for a retry, when the run was cancelled.
    UnitReport& report = reports_[index];
    // A unit that failed and was waiting for its retry keeps that failure: after one attempt
    // without an answer, its row says so, with 1 attempt. One that never ran gets "not started".
    if (!report.outcome || report.outcome->succeeded() || report.attempts == 0) {
        report.outcome = JobOutcome::failure(FailureKind::Cancelled, QStringLiteral("not started"));
    }
    logRow(report);
    emit unitEnded(index, true);
}

void SiteRun::logRow(const UnitReport& report)
{
    // A compare writes nothing.
    if (options_.task == SiteTask::Backup) {
        (void)appendSiteLogRow(options_.root, options_.wallClock(), report);
    }
}

void SiteRun::unitsEnded()
{
    // An end step gets this closure and may call it much later; until then the lock is held and
    // isFinished() is false.
    const auto end = [this] {
        finished_ = true;
        endedAt_ = options_.wallClock();
        // Freed before the signal, so that a listener can start another run on the same root at
        // once.
        lock_.reset();
        emit finished();
    };
    if (endStep_) {
        endStep_(*this, end);
    } else {
        end();
    }
}

void SiteRun::cancel()
{
    // Before start() there is no group and nothing to cancel. An end step that has begun is not
    // reached from here.
    if (group_) {
        group_->cancel();
    }
}

} // namespace zcv
