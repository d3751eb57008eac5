// zcv mixlog-export FILE --csv OUT [--semicolon]
// zcv mixlog-stats FILE
// Both read a mix log file the download wrote; neither needs a port.

#include "Subcommand.h"
#include "SubcommandParser.h"

#include "mixlog/MixLogCsv.h"
#include "mixlog/MixLogReader.h"
#include "mixlog/MixLogStats.h"

#include <QFileInfo>

#include <optional>

namespace zcv::cli {
namespace {

QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// "24 records read, 12 repeats skipped, 0 lines not read", on standard error.
QString countsLine(const MixLogCounts& counts)
{
    return QStringLiteral("%1 read, %2 skipped, %3 not read")
        .arg(counted(counts.recordsRead, "record", "records"),
             counted(counts.repeatsSkipped, "repeat", "repeats"),
             counted(counts.linesNotRead, "line", "lines"));
}

std::optional<MixLog> readLog(const QString& path, Console& console)
{
    QString error;
    std::optional<MixLog> log = readMixLogFile(path, &error);
    if (!log) {
        console.error(QStringLiteral("zcv: %1").arg(error));
    }
    return log;
}

// Two decimals and a point, whatever the locale; "-" where there is no value.
QString numberCell(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
}

QStringList statsRow(const RecipeStats& s)
{
    return {s.recipe ? QString::number(*s.recipe) : QStringLiteral("All"),
            QString::number(s.batches),
            numberCell(s.finalPercent.mean),
            numberCell(s.finalPercent.deviation),
            numberCell(s.finalPercent.min),
            numberCell(s.finalPercent.max),
            numberCell(s.offTarget.mean),
            numberCell(s.offTarget.deviation),
            numberCell(s.totalWater.mean),
            numberCell(s.totalWater.deviation)};
}

// The rows as a table: the recipe to the left, the numbers to the right of their columns, two
// blanks between columns.
QStringList tableLines(const QList<QStringList>& rows)
{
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
    const QString out = parser.required(QStringLiteral("csv"));
    // The export replaces OUT; when that is the log itself, the log would be lost.
    if (QFileInfo::exists(out) &&
        QFileInfo(out).canonicalFilePath() == QFileInfo(file).canonicalFilePath()) {
        throw UsageError(
            QStringLiteral("%1: --csv must name another file than the log FILE").arg(command.name));
    }
    const CsvStyle style =
        parser.isSet(QStringLiteral("semicolon")) ? CsvStyle::SemicolonComma : CsvStyle::CommaPoint;

    const std::optional<MixLog> log = readLog(file, env.console);
    if (!log) {
        return ExitJobFailed;
    }
    env.console.error(countsLine(log->counts));
    QString error;
    if (!saveMixLogCsv(*log, style, out, &error)) {
        env.console.error(QStringLiteral("zcv: %1").arg(error));
        return ExitJobFailed;
    }
    return ExitSuccess;
}

int runMixLogStatsCommand(const Subcommand& command, const QStringList& arguments,
                          CliEnvironment& env)
{
    SubcommandParser parser(command);
    if (!parser.parse(arguments, env.console)) {
        return ExitSuccess;
    }
    const QString file = parser.positional(1, QStringLiteral("the mix log FILE")).first();

    const std::optional<MixLog> log = readLog(file, env.console);
    if (!log) {
        return ExitJobFailed;
    }
    QList<QStringList> rows{{QStringLiteral("RECIPE"), QStringLiteral("COUNT"),
                             QStringLiteral("FINAL_MEAN"), QStringLiteral("FINAL_SD"),
                             QStringLiteral("FINAL_MIN"), QStringLiteral("FINAL_MAX"),
                             QStringLiteral("DEV_MEAN"), QStringLiteral("DEV_SD"),
                             QStringLiteral("WATER_MEAN"), QStringLiteral("WATER_SD")}};
    for (const RecipeStats& stats : mixLogStats(*log)) {
        rows.append(statsRow(stats));
    }
    for (const QString& line : tableLines(rows)) {
        env.console.print(line);
    }
    env.console.error(countsLine(log->counts));
    return ExitSuccess;
}

} // namespace zcv::cli
