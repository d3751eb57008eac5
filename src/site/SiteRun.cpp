#include "SiteRun.h"

#include "SiteLog.h"

#include "app/Locale.h"
#include "app/PortAdvice.h"
#include "backup/BackupFileValues.h"
#include "backup/BackupFiles.h"
#include "backup/BackupHistory.h"
#include "backup/BackupJob.h"
#include "backup/CompareJob.h"
#include "link/AddressedPort.h"
#include "link/EventLoopClock.h"
#include "link/WireTrace.h"

#include <QDir>

#include <deque>

namespace zcv {
namespace {

// A site run asks nothing: it replaces without asking, and nobody sits at a unit's questions.
class NoPrompts final : public UserPrompts
{
public:
    void inform(const QString&) override {}
    bool confirmOkCancel(const QString&) override { return false; }
    QString chooseOpenFile(const FileChoice&) override { return {}; }
    QString chooseSaveFile(const FileChoice&) override { return {}; }
};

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

UnitResult runUnit(JobContext& line, SiteTask task, const SiteUnit& unit, const QString& folder,
                   const QString& device, TransferMode mode)
{
    // A unit's texts stay its own: a site run shows each unit's result, and the status line of a
    // window that lends its session goes on saying that the site runs.
    StatusLine quiet;
    JobContext ctx{line.link,      quiet,      line.prompts,
                   line.events,    line.run,   line.cancelRequested,
                   line.wallClock, line.locale};
    if (const Result<void> opened = ctx.link.openStanding(); !opened) {
        return JobOutcome::failure(
            FailureKind::PortFailed,
            adviseOnOpenFailure(ctx.link.port().openFailure(), nullptr).text(device));
    }
    UnitFindings found;
    if (task == SiteTask::Compare) {
        CompareRequest request;
        request.folder = folder;
        request.recipesOnly = unit.recipesOnly;
        request.mode = mode;
        const CompareResult compared = runCompare(ctx, request);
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

SiteRun::LineFor ownUnitLines(LineSession::PortFactory makePort, Clock* clock)
{
    if (!makePort) {
        makePort = [](Clock& c) { return std::make_unique<AddressedPort>(c); };
    }
    // A clock per unit, so that no two line threads share one.
    auto clocks = std::make_shared<std::deque<EventLoopClock>>();
    return [makePort, clock, clocks](const SiteUnit&) {
        return SiteRun::UnitLine{makePort, clock ? clock : &clocks->emplace_back()};
    };
}

bool worthRetrying(FailureKind kind)
{
    return kind == FailureKind::NoAnswer || kind == FailureKind::PortFailed ||
           kind == FailureKind::InUse;
}

// One unit's attempt: its line session and what it needs, for as long as the attempt runs. The
// session is the unit's own, or one it borrows.
struct SiteRun::Running
{
    Running(const UnitLine& line, UserPrompts& prompts, const QString& configPath)
    {
        if (line.shared) {
            session = line.shared;
            return;
        }
        run.ConfigPath = configPath;
        run.DecimalComma = usesDecimalComma(QLocale());
        own = std::make_unique<LineSession>(line.makePort, *line.clock, prompts, run);
        session = own.get();
    }

    bool borrowed() const { return !own; }
    Clock& clock() const { return session->clock(); }

    RunState run;
    qint64 startMs = 0;
    QMetaObject::Connection progress;
    LineSession* session = nullptr;
    std::unique_ptr<LineSession> own; // last: ends before what it uses
};

SiteRun::SiteRun(Site site, SiteRunOptions options, QString configPath, LineFor lineFor)
    : site_(std::move(site)), options_(std::move(options)), configPath_(std::move(configPath)),
      lineFor_(std::move(lineFor))
{
    options_.jobs = qMax(1, options_.jobs);
    for (const SiteUnit& unit : std::as_const(site_.units)) {
        if (options_.only.isEmpty() || options_.only.contains(unit.name, Qt::CaseInsensitive)) {
            UnitReport report;
            report.unit = unit;
            report.folder = site_.unitFolder(unit, options_.root);
            reports_.append(report);
        }
    }
}

SiteRun::~SiteRun()
{
    // Each session ends its job at once and waits for its thread, before the clocks of the
    // units' lines go.
    sessions_.clear();
    ending_.clear();
}

bool SiteRun::allWell() const
{
    for (const UnitReport& report : reports_) {
        if (!report.succeeded() || (report.comparison && report.comparison->differences() > 0)) {
            return false;
        }
    }
    return true;
}

Result<void> SiteRun::start()
{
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
        const bool held = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (held) {
            return Failure{FailureKind::InUse, QStringLiteral("site in use")};
        }
        return Failure{FailureKind::DiskWrite, QStringLiteral("cannot lock the folder %1")
                                                   .arg(QDir::toNativeSeparators(options_.root))};
    }
    startedAt_ = options_.wallClock();
    for (int i = 0; i < reports_.size(); ++i) {
        queue_.append(i);
    }
    startNext();
    finishIfDone();
    return {};
}

void SiteRun::startNext()
{
    while (!cancelled_ && busy() < options_.jobs) {
        if (queue_.isEmpty()) {
            // A retry goes once every other unit has ended.
            if (busy() > 0 || retries_.isEmpty()) {
                return;
            }
            queue_ = std::exchange(retries_, {});
        }
        startUnit(queue_.takeFirst());
    }
}

void SiteRun::startUnit(int index)
{
    UnitReport& report = reports_[index];
    ++report.attempts;
    static NoPrompts noPrompts;
    auto running = std::make_unique<Running>(lineFor_(report.unit), noPrompts, configPath_);
    LineSession& session = *running->session;
    running->progress =
        connect(&session, &LineSession::jobEvent, this, [this, index](const JobEvent& e) {
            if (const JobProgress* p = e.as<JobProgress>()) {
                emit unitProgress(index, *p, e.atMs());
            }
        });
    if (!running->borrowed()) {
        session.setAddress(report.unit.address);
    }
    if (!options_.traceDir.isEmpty() && !running->borrowed()) {
        const QString path = QDir(options_.traceDir).filePath(traceFileName(report.unit.name));
        auto trace = std::make_unique<WireTrace>(path, options_.traceTitle);
        if (const Result<void> begun = trace->begin(); !begun) {
            report.outcome = JobOutcome::failure(
                FailureKind::DiskWrite,
                QStringLiteral("cannot write the trace %1: %2").arg(path, begun.text()));
            disconnect(running->progress);
            emit unitStarted(index, running->clock().nowMs());
            endUnit(index);
            return;
        }
        session.setTrace(std::move(trace));
    }
    running->startMs = running->clock().nowMs();
    const SiteTask task = options_.task;
    const SiteUnit unit = report.unit;
    const QString folder = report.folder;
    const QString device = unit.address.device(configPath_);
    const TransferMode mode =
        (options_.fast || unit.fast) ? TransferMode::Fast : TransferMode::Paced;
    const qint64 startMs = running->startMs;
    sessions_.emplace(index, std::move(running));
    emit unitStarted(index, startMs);
    const bool started = session.start<UnitResult>(
        [=](JobContext& ctx) { return runUnit(ctx, task, unit, folder, device, mode); }, this,
        [this, index](const UnitResult& result) {
            UnitReport& r = reports_[index];
            if (const UnitFindings* found = result.value()) {
                r.change = found->change;
                r.comparison = found->comparison;
                r.recipes = found->recipes;
            }
            unitDone(index, result.outcome());
        });
    if (!started) {
        // A borrowed session runs a job of its window's: the line is in use; tried again later.
        unitDone(index, JobOutcome::failure(FailureKind::InUse,
                                            QStringLiteral("the line runs another job")));
    }
}

void SiteRun::unitDone(int index, const JobOutcome& outcome)
{
    UnitReport& report = reports_[index];
    report.outcome = outcome;
    const auto it = sessions_.find(index);
    if (it == sessions_.end()) {
        endUnit(index);
        return;
    }
    report.ms += it->second->clock().nowMs() - it->second->startMs;
    disconnect(it->second->progress);
    // Not from inside the session's own call: the session goes once that has returned, and
    // before anything else starts, so that its port is closed before a retry opens the device.
    ending_.insert(sessions_.extract(it));
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            ending_.erase(index);
            endUnit(index);
        },
        Qt::QueuedConnection);
}

bool SiteRun::isFinal(const UnitReport& report) const
{
    const auto kind = report.outcome ? report.outcome->kind() : std::nullopt;
    return !kind || cancelled_ || !worthRetrying(*kind) || report.attempts > site_.retries;
}

void SiteRun::endUnit(int index)
{
    UnitReport& report = reports_[index];
    const bool final = isFinal(report);
    if (final) {
        logRow(report);
    } else {
        retries_.append(index);
    }
    emit unitEnded(index, final);
    startNext();
    finishIfDone();
}

void SiteRun::logRow(const UnitReport& report)
{
    // A compare writes nothing.
    if (options_.task == SiteTask::Backup) {
        (void)appendSiteLogRow(options_.root, options_.wallClock(), report);
    }
}

void SiteRun::finishIfDone()
{
    if (finished_ || busy() > 0 || (!queue_.isEmpty() && !cancelled_) ||
        (!retries_.isEmpty() && !cancelled_)) {
        return;
    }
    // Units that never started, or waited for a retry, when the run was cancelled.
    for (const int index : queue_ + retries_) {
        UnitReport& report = reports_[index];
        if (!report.outcome || report.outcome->succeeded() || report.attempts == 0) {
            report.outcome =
                JobOutcome::failure(FailureKind::Cancelled, QStringLiteral("not started"));
        }
        logRow(report);
        emit unitEnded(index, true);
    }
    queue_.clear();
    retries_.clear();
    finished_ = true;
    endedAt_ = options_.wallClock();
    lock_.reset();
    emit finished();
}

void SiteRun::cancel()
{
    cancelled_ = true;
    for (auto& [index, running] : sessions_) {
        running->session->requestCancel();
    }
    finishIfDone();
}

} // namespace zcv
