/*
 * Turns a parsed mix log into CSV text and saves it. Each cell, titles included, goes through
 * csvCellOf(), which fits numbers to the style, and row() joins the results into a line. The whole
 * text is built in memory before the file is opened.
 */
#include "MixLogCsv.h"

#include "MixLogNumber.h"

#include "app/CsvCell.h"

#include <QSaveFile>

namespace zcv {
namespace {

QString csvCellOf(const QString& cell, QChar separator, QChar decimalMark)
{
    // A cell 3.5 becomes 3,5 under SemicolonComma and 3,5 becomes 3.5 under CommaPoint, so the
    // decimal mark never equals the separator.
    const bool number = mixLogNumber(cell).has_value();
    return csvCell(number ? withDecimalMark(cell, decimalMark) : cell, separator, number);
}

} // namespace

QByteArray mixLogCsv(const MixLog& log, CsvStyle style)
{
    const QChar separator = style == CsvStyle::CommaPoint ? QLatin1Char(',') : QLatin1Char(';');
    const QChar decimalMark = style == CsvStyle::CommaPoint ? QLatin1Char('.') : QLatin1Char(',');
    const auto row = [&](const QStringList& cells) {
        QStringList quoted;
        for (const QString& cell : cells) {
            quoted.append(csvCellOf(cell, separator, decimalMark));
        }
        return quoted.join(separator) + QLatin1String("\r\n");
    };

    QString csv = row(
        QStringList{QStringLiteral("Batch"), QStringLiteral("Recipe"), QStringLiteral("Method")} +
        log.columns);
    for (const MixLogRecord& record : log.records) {
        const MixLogBatch batch = log.batchOf(record);
        // log.cells() gives a cell for every column of the whole log, empty where the record has
        // none, so each row is as wide as the header.
        csv += row(QStringList{batch.batch, batch.recipe, batch.method} + log.cells(record));
    }
    return QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
}

Result<void> saveMixLogCsv(const MixLog& log, CsvStyle style, const QString& path)
{
    const QByteArray csv = mixLogCsv(log, style);
    QSaveFile file(path);
    // Unbuffered: a write that fails when the buffer is flushed on commit goes unnoticed, and
    // the cut file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(csv) != csv.size() ||
        !file.commit()) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    }
    return {};
}

} // namespace zcv
