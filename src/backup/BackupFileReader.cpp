/*
 * Splits a backup file into its header flag, fields and records. readRecord builds on readField,
 * which takes its bytes from next, and next refills one block buffer. The calls share one read
 * position: open comes first, then readHeader to get past the marker line, then the fields or
 * records.
 */
#include "BackupFileReader.h"

#include <limits>

namespace zcv {

// The returned function holds a reference to clock, which must outlive it. The first call pumps at
// once; after a pump at 100 ms, calls before 105 ms do nothing.
std::function<void()> keepWindowAlive(Clock& clock)
{
    constexpr qint64 PumpIntervalMs = 5;
    return [&clock, due = std::numeric_limits<qint64>::min()]() mutable {
        const qint64 now = clock.nowMs();
        if (now >= due) {
            clock.pumpEvents();
            due = now + PumpIntervalMs;
        }
    };
}

BackupFileReader::BackupFileReader(const QString& path, std::function<void()> beforeEachByte)
    : file_(path), beforeEachByte_(std::move(beforeEachByte))
{}

bool BackupFileReader::open()
{
    return file_.open(QIODevice::ReadOnly);
}

std::optional<char> BackupFileReader::next()
{
    // This is called without a check, so the reader must be given a callable function, even if it
    // does nothing.
    beforeEachByte_();
    if (blockPos_ >= blockLength_) {
        // One buffer for the whole file, refilled in place.
        constexpr qsizetype BlockSize = 64 * 1024;
        block_.resize(BlockSize);
        blockLength_ = file_.isOpen() ? file_.read(block_.data(), BlockSize) : 0;
        blockPos_ = 0;
        // A read error (-1) is treated like the end of the file. The length goes back to 0 so that
        // a further call tries to read again instead of using stale bytes.
        if (blockLength_ <= 0) {
            blockLength_ = 0;
            return std::nullopt;
        }
    }
    return block_.at(blockPos_++);
}

std::optional<bool> BackupFileReader::readHeader()
{
    static constexpr QByteArrayView CurrentFormat = "Zelto-Control V";
    QByteArray start; // only the first characters matter
    while (true) {
        const auto c = next();
        if (!c) {
            return std::nullopt;
        }
        if (*c == '@') {
            break;
        }
        // Keeping no more than the length of CurrentFormat turns the comparison at the end into a
        // test of the beginning: "Zelto-Control V2" is cut to "Zelto-Control V" and matches.
        if (start.size() < CurrentFormat.size()) {
            start.append(*c);
        }
    }
    next(); // the marker line's CR LF
    next();
    return start == CurrentFormat;
}

// Dropping LF makes CR LF count as one line end. "12\t5\r\n" gives "12" with Tab, "5" with
// LineEnd, then an empty field with EndOfFile.
BackupFileReader::FieldEnd BackupFileReader::readField(QByteArray& field)
{
    field.clear();
    while (const auto c = next()) {
        switch (*c) {
        case '\t':
            return FieldEnd::Tab;
        case '\r':
            return FieldEnd::LineEnd;
        case '\n':
        case ' ':
            break;
        default:
            field.append(*c);
            if (field.size() >= MaxFieldLength) {
                return FieldEnd::TooLong;
            }
        }
    }
    return FieldEnd::EndOfFile;
}

BackupFileReader::Record BackupFileReader::readRecord(qsizetype keptFields)
{
    Record record;
    QByteArray field;
    while (true) {
        const auto end = readField(field);
        // Fields beyond keptFields are still read, to find the CR. With keptFields of at least 1 a
        // record holds at least one field, even at the end of the file, so field 0 can be used
        // unchecked.
        if (record.fields.size() < keptFields) {
            record.fields.append(field);
        }
        if (end == FieldEnd::LineEnd) {
            return record;
        }
        if (end == FieldEnd::EndOfFile) {
            record.endOfFile = true;
            return record;
        }
        if (end == FieldEnd::TooLong) {
            record.tooLong = true;
            return record;
        }
    }
}

} // namespace zcv
