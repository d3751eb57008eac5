/*
 * Judges how newly read backup files differ from the current ones, in two stages. changeOfNewFiles
 * first compares raw bytes, with the header line split off so that its date and time do not count.
 * Only when that finds a difference and no current file is missing does countDifferences copy the
 * new files to a temporary folder and compare the two folders value by value. A count of -1 passes
 * through all of this as "cannot be counted".
 */
#include "BackupChanges.h"

#include "BackupDiff.h"
#include "BackupFiles.h"
#include "BackupHistory.h"
#include "BackupJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zcv {
namespace {

// A backup file is read whole for the comparison; a sound one is a few kilobytes.
constexpr qint64 MaxComparedFileSize = 4 * 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxComparedFileSize) {
        return std::nullopt;
    }
    return file.readAll();
}

struct HeadAndRest
{
    QString unit;
    QByteArray rest; // everything after the first line's end
};

std::optional<HeadAndRest> splitHeader(const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        return std::nullopt;
    }
    // A file without a line end has no header to split off and counts as not comparable.
    const qsizetype end = bytes->indexOf('\n');
    if (end < 0) {
        return std::nullopt;
    }
    QByteArray first = bytes->left(end);
    if (first.endsWith('\r')) {
        first.chop(1);
    }
    // The rest keeps its own line ends; only the header's carriage return is dropped, before the
    // unit is read from it.
    return HeadAndRest{unitOfHeaderLine(first), bytes->mid(end + 1)};
}

// Copies the new files into dir under their own names, so that the two sides can be compared
// as folders are.
bool copyNewFiles(const QString& folder, const QStringList& names, const QString& dir)
{
    for (const QString& name : names) {
        if (!QFile::copy(QDir(folder).filePath(newFileName(name)), QDir(dir).filePath(name))) {
            return false;
        }
    }
    return true;
}

int countDifferences(const QString& folder, const QStringList& names)
{
    // The folder is deleted when fresh goes out of scope, so it has to live until the comparison
    // has returned.
    const QTemporaryDir fresh;
    if (!fresh.isValid() || !copyNewFiles(folder, names, fresh.path())) {
        return -1;
    }
    // A run without the system file has none in the temporary folder, and a full comparison would
    // fail on that side.
    const bool recipesOnly = !names.contains(QLatin1String(SystemFileName));
    const Result<Comparison> diff = compareBackupFolders(folder, fresh.path(), recipesOnly);
    return diff ? diff->differences() : -1;
}

} // namespace

BackupChange changeOfNewFiles(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    bool any = false;
    bool allFound = true;
    bool sameValues = true;
    bool sameUnit = true;
    for (const QString& name : names) {
        const bool found = QFile::exists(dir.filePath(name));
        any = any || found;
        allFound = allFound && found;
        const auto current = splitHeader(readSmallFile(dir.filePath(name)));
        const auto fresh = splitHeader(readSmallFile(dir.filePath(newFileName(name))));
        // Missing, oversized or headerless files rule out None; sameUnit is left alone because
        // there is no pair of units to compare.
        if (!current || !fresh) {
            sameValues = false;
            continue;
        }
        sameValues = sameValues && current->rest == fresh->rest;
        sameUnit = sameUnit && current->unit == fresh->unit;
    }
    // Tested first, because with no current files sameValues is false too and the result would
    // otherwise be Changed.
    if (!any) {
        return {BackupChange::Kind::First, -1};
    }
    if (allFound && sameValues && sameUnit) {
        return {BackupChange::Kind::None, 0};
    }
    // With one current file missing the folders cannot be compared, so the copying is skipped.
    const int differences = allFound ? countDifferences(folder, names) : -1;
    if (differences < 0) {
        return {BackupChange::Kind::Changed, -1};
    }
    // The unit stands in the header, so its change is added here: 3 differing values and a new
    // unit give 4.
    return {BackupChange::Kind::Changed, differences + (sameUnit ? 0 : 1)};
}

QString changeText(const BackupChange& change)
{
    switch (change.kind) {
    case BackupChange::Kind::First:
        return QStringLiteral("first");
    case BackupChange::Kind::None:
        return QStringLiteral("none");
    case BackupChange::Kind::Changed:
        break;
    }
    return change.count < 0 ? QStringLiteral("changed") : QString::number(change.count);
}

} // namespace zcv
