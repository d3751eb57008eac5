#pragma once

#include "SiteFile.h"

#include "app/JobEvents.h"
#include "app/RunGroup.h"
#include "app/UnitRun.h"
#include "backup/BackupChanges.h"
#include "backup/Comparison.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>

#include <memory>
#include <optional>

namespace zcv {

enum class SiteTask { Backup, Compare };

// "backup" or "compare", as the site log and the summary name a run.
QString siteTaskText(SiteTask task);

struct SiteRunOptions
{
    SiteTask task = SiteTask::Backup;
    QString root;       // the units' folders go below it; the site lock and log are here
    int jobs = 8;       // units at once
    bool fast = false;  // every unit fast, whatever the file says
    QStringList only;   // these units (by name, as the file writes them); empty for all
    QString traceDir;   // one wire trace per unit there, when given
    QString traceTitle; // the head of each trace
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };
};

// What a unit's run found, once it has run.
struct UnitReport
{
    SiteUnit unit;
    QString folder; // absolute
    std::optional<JobOutcome> outcome;
    BackupChange change;                  // a backup's
    std::optional<Comparison> comparison; // a compare's, once both sides were read
    QString recipes;                      // "1-3,7": the folder's recipes after the run
    qint64 ms = 0;                        // the unit's run, all attempts
    int attempts = 0;

    bool succeeded() const { return outcome && outcome->succeeded(); }
};

// The failure kinds after which a unit is tried again once the others have ended: the line or
// the folder may be free by then.
bool worthRetrying(FailureKind kind);

// Backs up or compares a site's units at once, as a group of unit runs: each unit on a line
// of its own (or on the window's, when it is on that window's port), at most options.jobs at a
// time, each into or against its folder below the root. A unit that failed with no answer, a
// failed port or a folder in use goes again after the others have ended, up to the site's
// Retries times. The root holds the site lock for the whole run, and the site log, which takes
// one row per unit as it ends for good. Lives on the thread that made it, which needs an event
// loop; the units' jobs run on their own line threads.
//
// What follows a site's units hooks in at two places: unitEnded(), once a unit's report is
// complete, and the end step (setEndStep), which runs once every unit has ended for good, while
// the run still holds the site lock.
class SiteRun final : public QObject
{
    Q_OBJECT
public:
    // How the run reaches a unit's line: the port's factory and the clock of its waits, for a
    // line of the unit's own; or a session that a window keeps open on the unit's port, which
    // the unit's job then runs on as any job of that window would (and waits for, as a folder
    // in use, while that window runs a job of its own). The run fills in configPath.
    using LineFor = std::function<UnitLine(const SiteUnit& unit)>;
    // Runs once every unit has ended for good, under the site lock; the run finishes (the lock
    // let go, finished()) once it has called done, on the run's thread.
    using EndStep = std::function<void(SiteRun& run, std::function<void()> done)>;

    // configPath maps the units' COM numbers to devices.
    SiteRun(Site site, SiteRunOptions options, QString configPath, LineFor lineFor);
    ~SiteRun() override;

    void setEndStep(EndStep step) { endStep_ = std::move(step); }
    // Takes the site lock ("site in use" when another run holds it) and starts the first units.
    // Nothing starts after a failure: the root cannot be made or locked, or a unit named in
    // options.only is not in the site (of kind Usage).
    Result<void> start();
    // Every running unit stops as Cancel stops its job; units that wait do not start.
    void cancel();

    bool isFinished() const { return finished_; }
    const Site& site() const { return site_; }
    const SiteRunOptions& options() const { return options_; }
    const QList<UnitReport>& reports() const { return reports_; }
    QDateTime startedAt() const { return startedAt_; }
    QDateTime endedAt() const { return endedAt_; }
    int running() const { return group_ ? group_->busy() : 0; }
    // Whether every unit succeeded (and, for a compare, equals its backup).
    bool allWell() const;

signals:
    // atMs: on the unit's clock, which its progress reports use too.
    void unitStarted(int index, qint64 atMs);
    void unitProgress(int index, const zcv::JobProgress& progress, qint64 atMs);
    // A unit's attempt has ended; final when it will not be tried again.
    void unitEnded(int index, bool final);
    void finished();

private:
    Result<std::unique_ptr<UnitRun>> beginUnit(int index,
                                               std::function<void(const JobOutcome&)> ended);
    void attemptEnded(int index, const JobOutcome& outcome, bool final);
    void leftWaiting(int index);
    void logRow(const UnitReport& report);
    void unitsEnded();

    Site site_;
    SiteRunOptions options_;
    QString configPath_;
    LineFor lineFor_;
    EndStep endStep_;
    std::unique_ptr<QLockFile> lock_;
    QList<UnitReport> reports_;
    std::unique_ptr<RunGroup> group_;
    QDateTime startedAt_;
    QDateTime endedAt_;
    bool finished_ = false;
};

// The lines of units that have ports of their own: each unit's port from makePort (by default
// the real port, serial or network), waiting on clock, or on a clock of its own when none is
// given.
SiteRun::LineFor ownUnitLines(LineSession::PortFactory makePort = {}, Clock* clock = nullptr);

} // namespace zcv
