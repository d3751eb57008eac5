#pragma once

#include "link/Clock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <functional>
#include <optional>

namespace zcv {

// Reads a backup file for the restore, one byte at a time: the header part up to the first
// "@", then the value part by its byte rules (LF and blanks dropped, TAB ends a field, CR ends a
// field and the line).
class BackupFileReader
{
public:
    // No value the controller gives is anywhere near this long; a longer field is a damaged
    // file, and writing it would hold the line (and the window) for minutes.
    static constexpr qsizetype MaxFieldLength = 256;

    // beforeEachByte runs before every byte is read (the restore keeps the window alive there).
    BackupFileReader(const QString& path, std::function<void()> beforeEachByte);

    bool open();

    // Reads through the first "@" and the two bytes after it. Nothing when there is no "@".
    // Otherwise whether the text before it begins with "Zelto-Control V".
    std::optional<bool> readHeader();

    // TooLong: the field reached MaxFieldLength bytes without ending; the rest is not read.
    enum class FieldEnd { Tab, LineEnd, EndOfFile, TooLong };
    // The next field of the value part and what ended it.
    FieldEnd readField(QByteArray& field);

    // One line of the recipe file: field 0 is the recipe number, then one field per TAB.
    struct Record
    {
        QList<QByteArray> fields;
        bool endOfFile = false;
        bool tooLong = false; // a field reached MaxFieldLength; the record is incomplete
    };
    // The fields up to the next CR, or to the end of the file; of a longer line only the first
    // keptFields are kept, so that a line of countless TABs costs no memory.
    Record readRecord(qsizetype keptFields);

private:
    std::optional<char> next();

    QFile file_;
    std::function<void()> beforeEachByte_;
    // The file is read in blocks: a byte-wise read of a large file costs seconds.
    QByteArray block_;
    qint64 blockLength_ = 0; // bytes of block_ that hold file bytes
    qsizetype blockPos_ = 0;
};

// What a reader runs before each byte: the window's events, pumped at most every few
// milliseconds. Pumping before every byte makes a large file take minutes on the real clock,
// and the window is no more responsive for it.
std::function<void()> keepWindowAlive(Clock& clock);

} // namespace zcv
