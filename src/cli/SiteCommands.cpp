// zcv site backup SITE [--dir ROOT] [--jobs N] [--fast] [--unit NAME]... [--json FILE]
//                      [--trace DIR]
// zcv site compare SITE [--dir ROOT] [--jobs N] [--fast] [--unit NAME]...
// zcv site history SITE [--dir ROOT]

#include "CompareOutput.h"
#include "SiteTerminal.h"
#include "Subcommand.h"
#include "SubcommandParser.h"

#include "app/TextTable.h"
#include "backup/BackupFiles.h"
#include "site/SiteLog.h"
#include "site/SiteStore.h"
#include "site/SiteSummary.h"
#include "site/SiteTable.h"
#include "site/StoreHistory.h"

#include <QDir>
#include <QFileInfo>

namespace zcv::cli {
namespace {

// The site file of the one positional argument, read and checked; a refused file is a usage
// error (exit 2), one that cannot be read a failed job (exit 1).
std::optional<Site> siteOf(const SubcommandParser& parser, CliEnvironment& env)
{
    const QString path = parser.positional(1, QStringLiteral("SITE")).first();
    Result<Site> site = readSiteFile(path);
    if (!site) {
        if (site.kind() == FailureKind::Usage) {
            throw UsageError(site.text());
        }
        env.console.error(QStringLiteral("zcv: %1").arg(site.text()));
        return std::nullopt;
    }
    return std::move(site).value();
}

void addRootOption(SubcommandParser& parser)
{
    parser.addOption({QStringLiteral("dir"),
                      QStringLiteral("Folder of the units' folders (default: the site file's "
                                     "Folder)."),
                      QStringLiteral("ROOT")});
}

// --dir wins over the site file's folder. A relative path is taken from the current directory and
// then cleaned: in /srv, "a/../b" becomes /srv/b.
QString rootOf(const SubcommandParser& parser, const Site& site)
{
    const QString dir = parser.value(QStringLiteral("dir"));
    return QDir::cleanPath(QDir().absoluteFilePath(dir.isEmpty() ? site.folder : dir));
}

// The options that backup and compare share. The history command runs no units and takes only the
// root option.
void addRunOptions(SubcommandParser& parser)
{
    addRootOption(parser);
    parser.addOption({QStringLiteral("jobs"),
                      QStringLiteral("Run at most N units at once (default: the site file's "
                                     "Jobs, else 8)."),
                      QStringLiteral("N")});
    parser.addFastOption();
    parser.addOption({QStringLiteral("unit"),
                      QStringLiteral("Only this unit; may be given more than once."),
                      QStringLiteral("NAME")});
}

// Merges the command line with the site file. The trace folder is not set here, since only the
// backup command offers it.
SiteRunOptions runOptions(const SubcommandParser& parser, const Site& site, SiteTask task)
{
    SiteRunOptions options;
    options.task = task;
    options.root = rootOf(parser, site);
    // The range 1 to 1000 is checked for the option only; the site file's number is used as it was
    // read.
    options.jobs = parser.isSet(QStringLiteral("jobs"))
                       ? parser.number(QStringLiteral("jobs"), 1, 1000)
                       : site.jobs;
    // Either source can turn fast mode on. A site file that asks for it cannot be overruled from
    // the command line.
    options.fast = site.fast || parser.transferMode() == TransferMode::Fast;
    // An empty list stands for all units, which is how the two checks below read it.
    options.only = parser.values(QStringLiteral("unit"));
    return options;
}

// Without a settings file (the nightly service's user has none) a COM number names no device:
// the run is refused before anything starts rather than opening some default device.
void refuseUnmappedComNumbers(const Site& site, const QStringList& only, const QString& configPath)
{
    // Only the existence of the settings file is tested. When there is one, this function does not
    // look at whether it maps the numbers used.
    if (QFileInfo::exists(configPath)) {
        return;
    }
    for (const SiteUnit& unit : site.units) {
        // Units left out by --unit are not checked, so one unmapped unit does not stop a run of
        // the others. Names match without regard to case.
        if (!unit.address.isPath() &&
            (only.isEmpty() || only.contains(unit.name, Qt::CaseInsensitive))) {
            throw UsageError(QStringLiteral("%1:%2: COM%3 has no mapping; give a device path or "
                                            "an address")
                                 .arg(site.filePath)
                                 .arg(unit.line)
                                 .arg(unit.address.comNumber));
        }
    }
}

// With a store, a unit's folder must lie below the root that --dir may have put elsewhere.
void refuseFoldersOutsideTheStore(const Site& site, const QStringList& only, const QString& root)
{
    if (!site.store.on) {
        return;
    }
    for (const SiteUnit& unit : site.units) {
        if (!only.isEmpty() && !only.contains(unit.name, Qt::CaseInsensitive)) {
            continue;
        }
        // Uses the root of this run, not the site file's folder, because --dir may have changed
        // which folders count as inside.
        const Result<void> kept = checkStoreFolder(site.unitFolder(unit, root), root);
        if (!kept) {
            throw UsageError(QStringLiteral("%1:%2: unit \"%3\": %4")
                                 .arg(site.filePath)
                                 .arg(unit.line)
                                 .arg(unit.name, kept.text()));
        }
    }
}

// Runs the site in the event loop, a terminal showing it, and with a store, commits and pushes
// at its end; Ctrl+C cancels every unit and the push (a second one ends zcv at once). The exit
// status once it has ended.
int runSite(SiteRunOptions options, const Site& site, CliEnvironment& env, const QString& jsonFile)
{
    if (!env.options.traceFile.isEmpty()) {
        throw UsageError(QStringLiteral("a site run traces each unit into a file of its own: "
                                        "give --trace DIR after the subcommand"));
    }
    // Made before any unit starts, so that a folder that cannot be created ends the command before
    // any line is opened. mkpath also succeeds when the folder exists already.
    if (!options.traceDir.isEmpty() && !QDir().mkpath(options.traceDir)) {
        env.console.error(QStringLiteral("zcv: cannot make the folder %1").arg(options.traceDir));
        return ExitJobFailed;
    }
    refuseUnmappedComNumbers(site, options.only, env.configPath);
    options.traceTitle = wireTraceTitle();
    // The options are moved into the run here. From this line on they must be read through
    // run.options(); the local object no longer holds them reliably.
    SiteRun run(site, std::move(options), env.configPath, ownUnitLines(env.makePort, env.clock));
    if (storeWanted(run)) {
        refuseFoldersOutsideTheStore(site, run.options().only, run.options().root);
    }
    SiteStore store;
    if (storeWanted(run)) {
        // Attached before the run starts, so that the store is in place for everything the run
        // reports. It is declared after the run and therefore destroyed before it.
        store.attach(run);
    }
    SiteTerminal terminal(env.console, run);
    QObject::connect(&run, &SiteRun::unitStarted, &run,
                     [&](int index, qint64 atMs) { terminal.started(index, atMs); });
    QObject::connect(
        &run, &SiteRun::unitProgress, &run,
        [&](int index, const JobProgress& p, qint64 atMs) { terminal.progress(index, p, atMs); });
    QObject::connect(&run, &SiteRun::unitEnded, &run,
                     [&](int index, bool final) { terminal.ended(index, final); });
    std::optional<Failure> refused;
    bool interrupted = false;
    // The first function starts the work and returns false when there is nothing to wait for; the
    // second handles an interrupt. A refusal is kept in a local and dealt with after the call, so
    // the UsageError is not thrown from inside the callback.
    runUntilEnded(
        [&](std::function<void()> ended) {
            // Connected before start(), so that a run which finishes during the start is not
            // missed.
            QObject::connect(&run, &SiteRun::finished, &run, [ended] { ended(); });
            if (const Result<void> started = run.start(); !started) {
                refused = started.failure();
                return false;
            }
            return true;
        },
        [&] {
            // Only cancels and notes the interrupt. The code after the wait still prints the table
            // and writes the summary, so an interrupted run is reported too.
            interrupted = true;
            run.cancel();
            store.cancel();
        });
    if (refused) {
        if (refused->kind == FailureKind::Usage) {
            throw UsageError(refused->text);
        }
        env.console.error(QStringLiteral("zcv: %1").arg(refused->text));
        return ExitJobFailed;
    }
    // Removes the live display before the lasting output is printed, so the two do not mix.
    terminal.clear();
    if (interrupted) {
        env.console.error(QStringLiteral("zcv: interrupted"));
    }
    // Null when the store has no result, for example when none was wanted. The table, the status
    // and the summary all take null as "no store result".
    const SiteStoreResult* stored = store.result() ? &*store.result() : nullptr;
    for (const QString& line : alignedRows(siteTable(run, stored))) {
        env.console.print(line);
    }
    // The table comes first, then the details of each unit that differs, set off by an empty line
    // and the unit's name. Units without a comparison or without differences add nothing.
    if (run.options().task == SiteTask::Compare) {
        for (const UnitReport& report : run.reports()) {
            if (report.comparison && report.comparison->differences() > 0) {
                env.console.print({});
                env.console.print(report.unit.name);
                printComparison(env.console, *report.comparison);
            }
        }
    }
    // Success needs both the units and the store: if all units went well but the store did not
    // succeed, the command still fails. The missing store result counts as no objection.
    int status = run.allWell() && (!stored || stored->succeeded()) ? ExitSuccess : ExitJobFailed;
    if (!jsonFile.isEmpty()) {
        // The summary records the status reached so far. If saving it fails, the command returns
        // ExitJobFailed although no unit is to blame, so that a monitor does not rely on an old
        // file.
        if (const Result<void> saved = saveSiteSummary(run, status, jsonFile, stored); !saved) {
            env.console.error(QStringLiteral("zcv: %1").arg(saved.text()));
            status = ExitJobFailed;
        }
    }
    return status;
}

// The last commit of each unit's pair, from git run in the event loop.
Result<QList<UnitCommit>> unitCommits(const Site& site, const QString& root)
{
    // Turns the callback of StoreHistory into a return value by waiting in runUntilEnded. history
    // and found live in this frame, so the wait must not return before the callback has run.
    StoreHistory history(site, root);
    std::optional<Result<QList<UnitCommit>>> found;
    runUntilEnded(
        [&](std::function<void()> ended) {
            history.start([&found, ended](const Result<QList<UnitCommit>>& commits) {
                // Stored before ended() is called, because the result is dereferenced as soon as
                // the wait is over.
                found = commits;
                ended();
            });
            return true;
        },
        [] {});
    return *found;
}

} // namespace

// Adds the two options that only a backup has, --json and --trace, to the shared ones. A site file
// that cannot be read has been reported by siteOf already, so only the status is returned. Leaving
// out --json gives an empty name, which runSite takes as no summary.
int runSiteBackupCommand(const Subcommand& command, const QStringList& arguments,
                         CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRunOptions(parser);
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("Write a summary of the run for monitoring to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("trace"),
                      QStringLiteral("Trace each unit's line into a file of its own in DIR."),
                      QStringLiteral("DIR")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const std::optional<Site> site = siteOf(parser, env);
    if (!site) {
        return ExitJobFailed;
    }
    SiteRunOptions options = runOptions(parser, *site, SiteTask::Backup);
    options.traceDir = parser.value(QStringLiteral("trace"));
    return runSite(std::move(options), *site, env, parser.value(QStringLiteral("json")));
}

// The same run as a backup with another task. It passes an empty summary name and leaves the trace
// folder unset, as it offers neither option.
int runSiteCompareCommand(const Subcommand& command, const QStringList& arguments,
                          CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRunOptions(parser);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const std::optional<Site> site = siteOf(parser, env);
    if (!site) {
        return ExitJobFailed;
    }
    return runSite(runOptions(parser, *site, SiteTask::Compare), *site, env, {});
}

// Joins three sources into one row per unit: the time of the backup file on disk, the newest log
// row and, with a store, the last commit. No controller is contacted.
int runSiteHistoryCommand(const Subcommand& command, const QStringList& arguments,
                          CliEnvironment& env)
{
    SubcommandParser parser(command);
    addRootOption(parser);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const std::optional<Site> site = siteOf(parser, env);
    if (!site) {
        return ExitJobFailed;
    }
    const QString root = rootOf(parser, *site);
    // The newest row of each unit; the log is oldest first. The store's rows are no unit's.
    QMap<QString, SiteLogRow> last;
    for (const SiteLogRow& row : readSiteLog(root)) {
        if (row.value(QStringLiteral("kind")) != QLatin1String(SiteStoreRowKind)) {
            // insert replaces the earlier row of the same unit, so with the oldest first the
            // newest one remains.
            last.insert(row.value(QStringLiteral("unit")), row);
        }
    }
    // Three states are kept apart: no value means the site has no store and the table gets no
    // commit columns, a failure means git gave no answer, and a list holds the commits.
    const std::optional<Result<QList<UnitCommit>>> commits =
        site->store.on ? std::optional(unitCommits(*site, root)) : std::nullopt;
    QList<QStringList> rows{{QStringLiteral("UNIT"), QStringLiteral("BACKUP"),
                             QStringLiteral("LAST RUN"), QStringLiteral("RESULT")}};
    if (commits) {
        rows.first() << QStringLiteral("COMMIT") << QStringLiteral("COMMITTED");
    }
    const auto cell = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    for (qsizetype i = 0; i < site->units.size(); ++i) {
        const SiteUnit& unit = site->units[i];
        const QFileInfo pair(backupFilePath(site->unitFolder(unit, root), RecipeFileName));
        // A unit that has never run gets an empty row here, and cell() turns its empty texts into
        // "-".
        const SiteLogRow row = last.value(unit.name);
        rows.append(
            {unit.name,
             pair.exists() ? pair.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                           : QStringLiteral("-"),
             cell(row.value(QStringLiteral("time"))), cell(row.value(QStringLiteral("result")))});
        if (commits) {
            // The list is read by the unit's index, so it must hold one entry per unit in the
            // site's order. After a failure an empty commit is used, which shows "-" in both
            // columns.
            const UnitCommit commit = *commits ? commits->value()[i] : UnitCommit();
            rows.last() << cell(commit.hash)
                        << (commit.hash.isEmpty()
                                ? QStringLiteral("-")
                                : commit.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        }
    }
    for (const QString& line : alignedRows(rows)) {
        env.console.print(line);
    }
    // Reported after the table, so that the backup times and last results are still shown when the
    // commits could not be read. The exit status tells of the failure.
    if (commits && !*commits) {
        env.console.error(QStringLiteral("zcv: %1").arg(commits->text()));
        return ExitJobFailed;
    }
    return ExitSuccess;
}

} // namespace zcv::cli
