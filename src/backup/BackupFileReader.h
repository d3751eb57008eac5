#pragma once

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
    // beforeEachByte runs before every byte is read (the restore keeps the window alive there).
    BackupFileReader(const QString& path, std::function<void()> beforeEachByte);

    bool open();

    // Reads through the first "@" and the two bytes after it. Nothing when there is no "@".
    // Otherwise whether the text before it begins with "Zelto-Control V".
    std::optional<bool> readHeader();

    enum class FieldEnd { Tab, LineEnd, EndOfFile };
    // The next field of the value part and what ended it.
    FieldEnd readField(QByteArray& field);

    void close() { file_.close(); }

private:
    std::optional<char> next();

    QFile file_;
    std::function<void()> beforeEachByte_;
};

} // namespace zcv
