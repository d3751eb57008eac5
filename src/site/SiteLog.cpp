/*
 * Turns the reports of a site run into rows of a CSV log and reads such a log back. Both append
 * functions build their cells from the text helpers and hand them to one shared writer, which
 * quotes them with csvRow and opens the file anew for each row, so nothing is kept open between
 * calls. Reading goes the other way: readCsvRows splits the bytes into cells, and readSiteLog
 * pairs the cells with the names in the first row.
 */
#include "SiteLog.h"

#include "app/BoundedRead.h"
#include "app/CsvCell.h"

#include <QDir>
#include <QFile>

namespace zcv {
namespace {

// Both append functions list their cells in this order by hand. The names are also the keys of a
// SiteLogRow, so renaming one changes what a reader has to ask for.
const QStringList LogColumns = {QStringLiteral("time"),    QStringLiteral("unit"),
                                QStringLiteral("result"),  QStringLiteral("kind"),
                                QStringLiteral("changes"), QStringLiteral("seconds"),
                                QStringLiteral("attempts")};
const QByteArray ByteOrderMark = "\xEF\xBB\xBF";
// Years of nightly rows for a large site stay far below this.
constexpr qint64 MaxLogSize = 256LL * 1024 * 1024;

// Appends one row to the site log, its header first when the file is new.
Result<void> appendSiteLogCells(const QString& root, const QStringList& cells)
{
    QByteArray bytes = csvRow(cells);
    QFile file(siteLogPath(root));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return Failure{
            FailureKind::DiskWrite,
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString())};
    }
    // An existing file of no bytes counts as new too. The header is put before the row in the same
    // buffer, so both go out in one write.
    if (file.size() == 0) {
        bytes.prepend(ByteOrderMark + csvRow(LogColumns));
    }
    // The flush hands Qt's buffer to the system while an error can still be returned.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return Failure{
            FailureKind::DiskWrite,
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString())};
    }
    return {};
}

QString siteLogTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString siteLockPath(const QString& root)
{
    return QDir(root).filePath(QLatin1String(SiteLockFileName));
}

QString siteLogPath(const QString& root)
{
    return QDir(root).filePath(QLatin1String(SiteLogFileName));
}

QString unitResultText(const UnitReport& report)
{
    if (!report.outcome) {
        return QStringLiteral("not started");
    }
    if (report.outcome->succeeded()) {
        return QStringLiteral("ok");
    }
    // Reached only with an outcome that did not succeed. The kind stands in when the failure has
    // no words, so that the row still says what went wrong.
    const QString& text = report.outcome->text();
    return text.isEmpty() ? failureKindName(*report.outcome->kind()) : text;
}

QString unitChangesText(const UnitReport& report, SiteTask task)
{
    if (task == SiteTask::Compare) {
        return report.comparison ? QString::number(report.comparison->differences())
                                 : QStringLiteral("-");
    }
    return report.succeeded() ? changeText(report.change) : QStringLiteral("-");
}

double unitSeconds(const UnitReport& report)
{
    // Rounds to whole tenths first: 12345 ms is 123.45 tenths, rounded to 123, which gives 12.3.
    return double(qRound64(double(report.ms) / 100.0)) / 10.0;
}

QByteArray csvRow(const QStringList& cells)
{
    QStringList quoted;
    for (const QString& cell : cells) {
        // A lone "-" (no change to tell) cannot be a formula.
        quoted.append(csvCell(cell, QLatin1Char(','), cell.size() <= 1));
    }
    return (quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8();
}

QString storeResultText(const SiteStoreResult& store)
{
    return store.succeeded() ? QStringLiteral("ok") : store.reason;
}

QString storeChangesText(const SiteStoreResult& store)
{
    // A commit that was made shows here even if the push after it failed, so a row can hold both a
    // reason and a commit.
    return store.commit.isEmpty() ? QStringLiteral("none") : store.commit.left(7);
}

Result<void> appendSiteLogRow(const QString& root, const QDateTime& time, const UnitReport& report)
{
    const auto kind = report.outcome ? report.outcome->kind() : std::nullopt;
    return appendSiteLogCells(
        root, {siteLogTime(time), report.unit.name, unitResultText(report),
               kind ? failureKindName(*kind) : QString(), unitChangesText(report, SiteTask::Backup),
               QString::number(unitSeconds(report), 'f', 1), QString::number(report.attempts)});
}

Result<void> appendSiteLogStoreRow(const QString& root, const QDateTime& time,
                                   const SiteStoreResult& store)
{
    const double seconds = double(qRound64(double(store.ms) / 100.0)) / 10.0;
    return appendSiteLogCells(root, {siteLogTime(time), QLatin1String(SiteStoreRowName),
                                     storeResultText(store), QLatin1String(SiteStoreRowKind),
                                     storeChangesText(store), QString::number(seconds, 'f', 1),
                                     QStringLiteral("1")});
}

// Walks the text once, with quoted telling whether separators count as plain text. For example,
// a,"b,""c""" gives the two cells a and b,"c".
QList<QStringList> readCsvRows(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes.startsWith(ByteOrderMark) ? bytes.mid(3) : bytes);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool inCell = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inCell = true;
        } else if (c == QLatin1Char(',')) {
            row.append(std::exchange(cell, {}));
            inCell = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF, a lone CR and a lone LF each end a row. An empty line gives a row with one
            // empty cell.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            row.append(std::exchange(cell, {}));
            rows.append(std::exchange(row, {}));
            inCell = false;
        } else {
            cell += c;
            inCell = true;
        }
    }
    // A last line without a line end still counts. inCell is true after a comma, so "a," gives two
    // cells, the second one empty.
    if (!quoted && (inCell || !row.isEmpty())) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

QList<SiteLogRow> readSiteLog(const QString& root)
{
    QFile file(siteLogPath(root));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Of a log grown past the limit, the first part is read.
    const QList<QStringList> rows = readCsvRows(readAtMost(file, MaxLogSize));
    QList<SiteLogRow> out;
    if (rows.isEmpty()) {
        return out;
    }
    const QStringList header = rows.first();
    for (qsizetype r = 1; r < rows.size(); ++r) {
        SiteLogRow row;
        // A short row just lacks the later names, and cells beyond the header are dropped.
        for (qsizetype i = 0; i < header.size() && i < rows[r].size(); ++i) {
            row.insert(header[i], rows[r][i]);
        }
        out.append(row);
    }
    return out;
}

} // namespace zcv
