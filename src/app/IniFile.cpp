/*
 * Reads, sets and removes single values by loading the whole file as a list of lines; a change
 * edits that list and writes all of it back. Lines that are not edited keep their bytes, apart
 * from the line end, which becomes the same throughout. Where a section appears twice, only the
 * first one is searched. Names and values are converted as Latin-1 in both directions.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace zcv {
namespace {

constexpr qsizetype MaxValueLength = 149;

struct Lines
{
    QList<QByteArray> lines;
    // Kept when the file is missing or has no line feed, so a newly created file gets CRLF.
    QByteArray eol = "\r\n";
};

Lines readLines(const QString& file)
{
    Lines result;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray all = f.readAll();
    const qsizetype firstLf = all.indexOf('\n');
    // The first line end decides for the whole file.
    if (firstLf >= 0 && (firstLf == 0 || all.at(firstLf - 1) != '\r')) {
        result.eol = "\n";
    }
    result.lines = all.split('\n');
    // "a=1\n" splits into "a=1" and an empty piece. Keeping that piece would add a blank line at
    // every save.
    if (!result.lines.isEmpty() && result.lines.last().isEmpty()) {
        result.lines.removeLast();
    }
    for (QByteArray& line : result.lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return result;
}

// The section named by a "[name]" line, or an empty optional for any other line.
std::optional<QByteArray> sectionName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype close = t.indexOf(']');
    // Text after the bracket is ignored, and a header without a closing bracket still counts: "[
    // Settings ] x" and "[Settings" both name Settings.
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Key of a "key=value" line, or nothing for lines without "=".
std::optional<QByteArray> keyOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        return std::nullopt;
    }
    return line.left(eq).trimmed();
}

// Index range [begin, end) of the lines that belong to section, or begin = -1.
std::pair<qsizetype, qsizetype> findSection(const QList<QByteArray>& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && sameName(*name, section)) {
            // For "[Settings]", "Port=3", "[Other]" the range is {1, 2}. A section without lines
            // gives begin equal to end, which is still found, unlike -1.
            qsizetype end = i + 1;
            while (end < lines.size() && !sectionName(lines[end])) {
                ++end;
            }
            return {i + 1, end};
        }
    }
    return {-1, -1};
}

bool writeLines(const QString& file, const Lines& file_)
{
    // A user's settings folder does not exist before the first choice is saved.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // Unbuffered: a write that fails only when the buffer is flushed on commit would go
    // unnoticed, and a cut-off copy would replace the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    for (const QByteArray& line : file_.lines) {
        // The results need no check here: QSaveFile remembers a failed write, and commit() then
        // returns false and leaves the old file in place.
        out.write(line);
        out.write(file_.eol);
    }
    return out.commit();
}

} // namespace

QString ReadIniValue(const QString& section, const QString& key, const QString& file)
{
    const Lines file_ = readLines(file);
    const auto [begin, end] = findSection(file_.lines, section);
    for (qsizetype i = begin; begin >= 0 && i < end; ++i) {
        const auto k = keyOf(file_.lines[i]);
        if (!k || !sameName(*k, key)) {
            continue;
        }
        const QByteArray& line = file_.lines[i];
        // Split at the first "=", so a value may itself contain one.
        QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        }
        return QString::fromLatin1(value.left(MaxValueLength));
    }
    return {};
}

bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& file)
{
    Lines file_ = readLines(file);
    QList<QByteArray>& lines = file_.lines;
    const QByteArray entry = key.toLatin1() + '=' + value.toLatin1();
    const auto [begin, end] = findSection(lines, section);
    if (begin < 0) {
        lines.append('[' + section.toLatin1() + ']');
        lines.append(entry);
    } else {
        bool replaced = false;
        for (qsizetype i = begin; i < end; ++i) {
            const auto k = keyOf(lines[i]);
            if (k && sameName(*k, key)) {
                // The whole line is replaced, with any quotes or blanks it had. Of duplicate keys
                // the first is changed, the one ReadIniValue() returns.
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // After the section's last non-blank line, so blank separators stay in place.
            qsizetype at = end;
            // With "[Settings]", "Port=3", a blank line and "[Other]", end is 3 and at steps back
            // to 2, just below "Port=3".
            while (at > begin && lines[at - 1].trimmed().isEmpty()) {
                --at;
            }
            lines.insert(at, entry);
        }
    }
    return writeLines(file, file_);
}

bool RemoveIniValue(const QString& section, const QString& key, const QString& file)
{
    Lines file_ = readLines(file);
    const auto [begin, end] = findSection(file_.lines, section);
    bool removed = false;
    // Goes backwards so that a removal does not shift the lines still to be visited; every
    // duplicate of the key in the section goes.
    for (qsizetype i = end - 1; begin >= 0 && i >= begin; --i) {
        const auto k = keyOf(file_.lines[i]);
        if (k && sameName(*k, key)) {
            file_.lines.removeAt(i);
            removed = true;
        }
    }
    // Nothing removed counts as success, without a write.
    return !removed || writeLines(file, file_);
}

} // namespace zcv
