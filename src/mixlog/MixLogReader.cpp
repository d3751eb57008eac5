#include "MixLogReader.h"

#include "MixLogLayout.h"

#include "app/BoundedRead.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace zcv {
namespace {

const QSet<QString>& knownTitles()
{
    static const QSet<QString> titles = [] {
        QSet<QString> set;
        for (const QByteArray& title : mixLogColumnTitles()) {
            set.insert(QString::fromLatin1(title));
        }
        return set;
    }();
    return titles;
}

// A title line holds at least one of the titles the download writes; no record does, since
// every record starts with its batch and holds numbers.
bool isTitleLine(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (knownTitles().contains(cell)) {
            return true;
        }
    }
    return false;
}

// Control characters other than TAB come from line noise or from a file that is no text.
bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7f && u < 0xa0)) {
            return true;
        }
    }
    return false;
}

class Reader
{
public:
    void line(const QString& text, int number);
    void notRead() { ++log_.counts.linesNotRead; }
    bool sawTitles() const { return sawTitles_; }
    MixLog finish() { return std::move(log_); }

private:
    MixLogSection* current() { return log_.sections.isEmpty() ? nullptr : &log_.sections.last(); }
    MixLogSection& newSection(int number);
    bool headLine(const QString& text, int number);
    void titles(const QStringList& cells, int number);
    void record(const QString& text, const QStringList& cells, int number);

    MixLog log_;
    QHash<QString, QList<qsizetype>> columnsByTitle_; // the columns of each title, in order
    QSet<QString> seen_;
    bool sawTitles_ = false;
};

MixLogSection& Reader::newSection(int number)
{
    // A head that never got its title line holds no record: the new section takes its place,
    // so that a file of nothing but heads takes no more memory than one.
    if (log_.sections.isEmpty() || !log_.sections.last().titles.isEmpty()) {
        log_.sections.append(MixLogSection{});
    }
    log_.sections.last() = MixLogSection{};
    log_.sections.last().line = number;
    return log_.sections.last();
}

void Reader::line(const QString& text, int number)
{
    if (text.isEmpty() || headLine(text, number)) {
        return; // empty: the line in the head, or a record the unit sent empty
    }
    // Most of a file that was downloaded into many times is repeats: known before any split.
    if (seen_.contains(text)) {
        ++log_.counts.recordsRead;
        ++log_.counts.repeatsSkipped;
        return;
    }
    const QStringList cells = text.split(QLatin1Char('\t'));
    const MixLogSection* section = current();
    if (isTitleLine(cells)) {
        titles(cells, number);
    } else if (section && !section->titles.isEmpty() && cells.size() > 1) {
        record(text, cells, number);
    } else {
        notRead();
    }
}

// The banner and "Mix Log Created:" lines. Each opens a new section unless it goes on with the
// head of the current one.
bool Reader::headLine(const QString& text, int number)
{
    using namespace mixloglayout;
    MixLogSection* section = current();
    const bool headGoesOn = section && section->titles.isEmpty();
    if (text == QLatin1String(Rule)) {
        if (!headGoesOn || !section->created.isEmpty()) {
            newSection(number);
        }
        return true;
    }
    if (text.startsWith(QLatin1String(BannerPrefix))) {
        if (!headGoesOn || !section->version.isEmpty() || !section->created.isEmpty()) {
            section = &newSection(number);
        }
        section->version = text.mid(qsizetype(sizeof BannerPrefix) - 1);
        return true;
    }
    if (text.startsWith(QLatin1String(CreatedPrefix))) {
        if (!headGoesOn || !section->created.isEmpty()) {
            section = &newSection(number);
        }
        section->created = text.mid(qsizetype(sizeof CreatedPrefix) - 1);
        return true;
    }
    return false;
}

void Reader::titles(const QStringList& cells, int number)
{
    MixLogSection* section = current();
    if (!section || !section->titles.isEmpty()) {
        section = &newSection(number);
    }
    // The nth cell of a title maps to the nth column of that title, made when it is new.
    QHash<QString, qsizetype> seenInLine;
    QList<qsizetype> columnOfCell;
    qsizetype newColumns = 0;
    for (const QString& title : cells) {
        const qsizetype nth = seenInLine[title]++;
        const QList<qsizetype> existing = columnsByTitle_.value(title);
        if (nth < existing.size()) {
            columnOfCell.append(existing[nth]);
        } else {
            columnOfCell.append(log_.columns.size() + newColumns++);
        }
    }
    if (cells.size() > MixLogColumnLimit || log_.columns.size() + newColumns > MixLogColumnLimit) {
        notRead(); // the section stays without titles, so its records are not read either
        return;
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (columnOfCell[i] >= log_.columns.size()) {
            log_.columns.append(cells[i]);
            columnsByTitle_[cells[i]].append(columnOfCell[i]);
        }
    }
    section->titles = cells;
    section->columnOfCell = columnOfCell;
    sawTitles_ = true;
}

void Reader::record(const QString& text, const QStringList& cells, int number)
{
    // Cells past the last title can only be placed when they are empty (TABs at the end).
    for (qsizetype i = current()->titles.size(); i < cells.size(); ++i) {
        if (!cells[i].isEmpty()) {
            notRead();
            return;
        }
    }
    if (hasControlCharacters(text)) {
        notRead();
        return;
    }
    ++log_.counts.recordsRead;
    seen_.insert(text);
    log_.records.append(MixLogRecord{text, int(log_.sections.size() - 1), number});
}

} // namespace

MixLogBatch splitBatchCell(const QString& cell)
{
    // Some units pad both numbers to a fixed width ("   7/  2 Auto"): blanks around them are
    // padding, not part of the number.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\s+(\\S.*?)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(cell);
    if (!m.hasMatch()) {
        return {};
    }
    return {m.captured(1), m.captured(2), m.captured(3)};
}

QStringList MixLog::cells(const MixLogRecord& record) const
{
    QStringList result(columns.size());
    const QList<qsizetype>& columnOfCell = sections.at(record.section).columnOfCell;
    const QStringList cells = record.text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < qMin(cells.size(), columnOfCell.size()); ++i) {
        result[columnOfCell[i]] = cells[i];
    }
    return result;
}

MixLogBatch MixLog::batchOf(const MixLogRecord& record) const
{
    const qsizetype column = columnOf(QString::fromLatin1(mixlogcolumn::Batch));
    return column < 0 ? MixLogBatch{} : splitBatchCell(cells(record).at(column));
}

Result<MixLog> readMixLog(QByteArrayView bytes)
{
    Reader reader;
    // Lines end in CR LF, in the lone CR of the title line, or in LF in a file that another
    // program saved. The line feed in front of each record of a CR LF unit so ends an empty
    // line, which the reader passes over. Each line is made text on its own, so that the
    // file is never held twice.
    qsizetype start = 0;
    int number = 1;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        if (end == bytes.size()) {
            // The download ends every line, so a last line without its end was cut off.
            reader.notRead();
            break;
        }
        reader.line(QString::fromLatin1(bytes.sliced(start, end - start)), number++);
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
    if (!reader.sawTitles()) {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("it holds no line of mix log column titles")};
    }
    return reader.finish();
}

Result<MixLog> readMixLogFile(const QString& path)
{
    const auto refused = [](const QString& text) { return Failure{FailureKind::BadFile, text}; };
    QFile file(path);
    const auto cannotRead = [&] {
        return refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return cannotRead();
    }
    const Failure tooLarge =
        refused(QStringLiteral("%1 is larger than 64 MiB, too large for a mix log").arg(path));
    if (file.size() > MixLogSizeLimit) {
        return tooLarge;
    }
    const QByteArray bytes = readAtMost(file, MixLogSizeLimit);
    if (bytes.size() > MixLogSizeLimit) {
        return tooLarge;
    }
    if (file.error() != QFileDevice::NoError) {
        return cannotRead();
    }
    Result<MixLog> log = readMixLog(bytes);
    if (!log) {
        return refused(QStringLiteral("%1 is no mix log: %2").arg(path, log.text()));
    }
    return log;
}

} // namespace zcv
