#pragma once

#include "CliSession.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zcv::cli {

struct Subcommand;

// Runs one subcommand on the arguments after its name; returns the exit status. Throws
// UsageError for a mistake on the command line.
using SubcommandRun = int (*)(const Subcommand& command, const QStringList& arguments,
                              CliEnvironment& env);

// One job of zcv, offered on the command line as "zcv <name> <synopsis>".
struct Subcommand
{
    QString name;     // "ports", "backup", "report recipe"
    QString synopsis; // its arguments, as the usage shows them
    QString summary;  // one line on what it does
    SubcommandRun run;

    QString usageLine() const
    {
        return synopsis.isEmpty() ? name : name + QLatin1Char(' ') + synopsis;
    }
};

// Every subcommand, in the order the usage lists them. Each lives in a file of its own.
const QList<Subcommand>& subcommands();

int runRecipeReportCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runSystemReportCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runBackupCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runRestoreCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runHistoryCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runCompareCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runDiffCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runRecipeSetCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runRecipeCopyCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runRecipeDeleteCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runSystemSetCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runMixLogCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runMixLogExportCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runMixLogStatsCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runUpgradeCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runSiteBackupCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runSiteCompareCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runSiteHistoryCommand(const Subcommand&, const QStringList&, CliEnvironment&);
int runPortsCommand(const Subcommand&, const QStringList&, CliEnvironment&);

} // namespace zcv::cli
