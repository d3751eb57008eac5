#pragma once

#include "SiteFile.h"

#include "app/JobEvents.h"
#include "app/LineSession.h"
#include "backup/BackupChanges.h"
#include "backup/Comparison.h"

#include <QDateTime>
#include <QLockFile>
#include <QObject>

#include <map>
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

// Backs up or compares a site's units at once: each unit on a line session of its own, at most
// options.jobs at a time, each into or against its folder below the root. A unit that failed
// with no answer, a failed port or a folder in use goes again after the others have ended, up to
// the site's Retries times. The root holds the site lock for the whole run, and the site log,
// which takes one row per unit as it ends for good. Lives on the thread that made it, which
// needs an event loop; the units' jobs run on their own line threads.
class SiteRun final : public QObject
{
    Q_OBJECT
public:
    // How the run reaches a unit's line: the port's factory and the clock of its waits, for a
    // session of the unit's own; or a session that a window keeps open on the unit's port,
    // which the unit's job then runs on as any job of that window would (and waits for, as
    // a folder in use, while that window runs a job of its own).
    struct UnitLine
    {
        LineSession::PortFactory makePort;
        Clock* clock = nullptr;
        LineSession* shared = nullptr;
    };
    using LineFor = std::function<UnitLine(const SiteUnit& unit)>;

    // configPath maps the units' COM numbers to devices.
    SiteRun(Site site, SiteRunOptions options, QString configPath, LineFor lineFor);
    ~SiteRun() override;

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
    int running() const { return int(sessions_.size()); }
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
    struct Running;

    void startNext();
    void startUnit(int index);
    void unitDone(int index, const JobOutcome& outcome);
    void endUnit(int index);
    bool isFinal(const UnitReport& report) const;
    // Units running, or whose session is still being put away.
    int busy() const { return int(sessions_.size() + ending_.size()); }
    void logRow(const UnitReport& report);
    void finishIfDone();

    Site site_;
    SiteRunOptions options_;
    QString configPath_;
    LineFor lineFor_;
    std::unique_ptr<QLockFile> lock_;
    QList<UnitReport> reports_;
    QList<int> queue_;   // indexes of units waiting for their next attempt
    QList<int> retries_; // failed units to try again once the queue has run dry
    std::map<int, std::unique_ptr<Running>> sessions_;
    // Units whose attempt has ended, with their sessions, which go next.
    std::map<int, std::unique_ptr<Running>> ending_;
    QDateTime startedAt_;
    QDateTime endedAt_;
    bool cancelled_ = false;
    bool finished_ = false;
};

// The lines of units that have ports of their own: each unit's port from makePort (by default
// the real port, serial or network), waiting on clock, or on a clock of its own when none is
// given. The clocks last as long as the returned function.
SiteRun::LineFor ownUnitLines(LineSession::PortFactory makePort = {}, Clock* clock = nullptr);

} // namespace zcv
