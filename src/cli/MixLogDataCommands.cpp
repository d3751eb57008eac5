// zcv mixlog-export FILE --csv OUT [--semicolon]
// zcv mixlog-stats FILE
// Both read a mix log file the download wrote; neither needs a port.

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "mixlog/MixLogCsv.h"
#include "mixlog/MixLogReader.h"
#include "mixlog/MixLogStats.h"
#include "mixlog/MixLogStatsTable.h"

#include <QFileInfo>

namespace zcv::cli {
namespace {

// Reports a failed read here for both commands, so a caller only turns a false result into
// ExitJobFailed and must not print the text again. The result is returned either way.
Result<MixLog> readLog(const QString& path, Console& console)
{
    Result<MixLog> log = readMixLogFile(path);
    if (!log) {
        console.error(QStringLiteral("zcv: %1").arg(log.text()));
    }
    return log;
}

// The rows as a table: the recipe to the left, the numbers to the right of their columns, two
// blanks between columns.
QStringList tableLines(const QList<QStringList>& rows)
{
    // There is one width for each cell of the first row, so rows must not be empty and no later
    // row may have more cells than the first. The header row that the stats command puts in front
    // meets the first condition even for a log without recipes.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            widths[i] = qMax(widths[i], row[i].size());
        }
    }
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Padding uses the widest cell of the column: with "7" and "120" in a number column
            // the width is 3, and "7" is printed with two blanks before it.
            cells.append(i == 0 ? row[i].leftJustified(widths[i])
                                : row[i].rightJustified(widths[i]));
        }
        lines.append(cells.join(QStringLiteral("  ")));
    }
    return lines;
}

} // namespace

int runMixLogExportCommand(const Subcommand& command, const QStringList& arguments,
                           CliEnvironment& env)
{
    SubcommandParser parser(command);
    parser.addOption(
        {QStringLiteral("csv"), QStringLiteral("CSV file to write."), QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("semicolon"),
                      QStringLiteral("Semicolons between cells and a decimal comma, for "
                                     "spreadsheets in locales that write 20,2. Default: commas "
                                     "and a decimal point.")});
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QString file = parser.positional(1, QStringLiteral("the mix log FILE")).first();
    // OUT need not exist yet. Canonical paths follow links and relative parts, so a second
    // spelling of the log's path is caught too. Qt gives an empty canonical path for a missing
    // file, so without the test for existence a missing OUT and a missing FILE would compare
    // equal.
    const QString out = parser.required(QStringLiteral("csv"));
    // The export replaces OUT; when that is the log itself, the log would be lost.
    if (QFileInfo::exists(out) &&
        QFileInfo(out).canonicalFilePath() == QFileInfo(file).canonicalFilePath()) {
        throw UsageError(
            QStringLiteral("%1: --csv must name another file than the log FILE").arg(command.name));
    }
    const CsvStyle style =
        parser.isSet(QStringLiteral("semicolon")) ? CsvStyle::SemicolonComma : CsvStyle::CommaPoint;

    const Result<MixLog> log = readLog(file, env.console);
    if (!log) {
        return ExitJobFailed;
    }
    // The counts go through error() and not print(), as they are a remark on the log and not part
    // of the exported data. They appear even when the save that follows fails.
    env.console.error(mixLogCountsText(log->counts));
    if (const Result<void> saved = saveMixLogCsv(*log, style, out); !saved) {
        env.console.error(QStringLiteral("zcv: %1").arg(saved.text()));
        return ExitJobFailed;
    }
    return ExitSuccess;
}

// Reads the log, collects the header and one row per recipe, and prints them only when all are
// known, since the column widths depend on every row.
int runMixLogStatsCommand(const Subcommand& command, const QStringList& arguments,
                          CliEnvironment& env)
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QString file = parser.positional(1, QStringLiteral("the mix log FILE")).first();

    const Result<MixLog> log = readLog(file, env.console);
    if (!log) {
        return ExitJobFailed;
    }
    QList<QStringList> rows{mixLogStatsHeader()};
    for (const RecipeStats& stats : mixLogStats(*log)) {
        rows.append(mixLogStatsRow(stats));
    }
    for (const QString& line : tableLines(rows)) {
        env.console.print(line);
    }
    env.console.error(mixLogCountsText(log->counts));
    return ExitSuccess;
}

} // namespace zcv::cli
