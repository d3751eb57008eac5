#pragma once

#include "link/Result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace zcv {

// A mix log file larger than this is refused: a unit's log is a few hundred kilobytes, so even
// hundreds of downloads into one file stay far below it.
inline constexpr qint64 MixLogSizeLimit = 64 * 1024 * 1024;

// A title line with more cells than this, or one that would bring the log to more columns, is
// not read: the download writes 20, and every column becomes a column of the export.
inline constexpr qsizetype MixLogColumnLimit = 256;

// One download's head in the file: banner, "Mix Log Created:" line and title line. Any of them
// may be missing in a file that was cut or edited.
struct MixLogSection
{
    QString version;               // behind "   Zelto-Control V Utilities: "
    QString created;               // behind "Mix Log Created: ", as the user's formats wrote it
    QStringList titles;            // the title line's cells, in its order
    QList<qsizetype> columnOfCell; // for each title: its index in MixLog::columns
    int line = 0;                  // where the section begins in the file, from 1
};

// One batch as the controller logged it. Its cells are cut from the text when asked for, so
// that a large log takes little more memory than its text.
struct MixLogRecord
{
    QString text;    // the record line without the line feed of a CR LF unit in front
    int section = 0; // index into MixLog::sections
    int line = 0;    // where it stands in the file, from 1
};

// The first cell of a record, "0412/03 Auto", split into batch "0412", recipe "03" and control
// method "Auto"; all three empty when the cell does not split so.
struct MixLogBatch
{
    QString batch;
    QString recipe;
    QString method;
};
MixLogBatch splitBatchCell(const QString& cell);

struct MixLogCounts
{
    int recordsRead = 0;    // every record line, repeats included
    int repeatsSkipped = 0; // record lines whose text an earlier record already had
    int linesNotRead = 0;   // lines that are neither part of a section's head nor a record
};

// A mix log file as data: every record once, in the order of the file.
struct MixLog
{
    QList<MixLogSection> sections;
    // Every column title the sections give, each once, in the order they first appear. A title
    // that a title line holds twice gives two columns of that title.
    QStringList columns;
    QList<MixLogRecord> records;
    MixLogCounts counts;

    // The index of the first column of that title; -1 when the log has none.
    qsizetype columnOf(const QString& title) const { return columns.indexOf(title); }
    // The record's cells, one per column, mapped by its section's titles; empty where its
    // section has no such column or the record ends early.
    QStringList cells(const MixLogRecord& record) const;
    // The split of the record's cell in the column "Batch No./Recipe No. Control Method".
    MixLogBatch batchOf(const MixLogRecord& record) const;
};

// The bytes of a mix log file, read as Latin-1. A record maps its cells to columns by the
// titles of its section, and counts as a repeat when an earlier record has the same text. A
// line the reader cannot place is counted and passed over. Bytes that hold no title line at all
// are no mix log: a failure of kind BadFile that says so.
Result<MixLog> readMixLog(QByteArrayView bytes);

// The same for a file, which is refused when it cannot be read or is larger than
// MixLogSizeLimit; the failure's text names the file.
Result<MixLog> readMixLogFile(const QString& path);

} // namespace zcv
