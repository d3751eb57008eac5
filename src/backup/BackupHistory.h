#pragma once

#include "link/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zcv {

// Earlier backups are never deleted: a replaced pair, the unit's values from before a restore,
// what a failed backup read and a pair replaced by an edit each become an entry below the
// backup folder:
//   <folder>/History/<yyyy-MM-dd HH.mm.ss>/  holding the files and entry.ini.
inline constexpr char HistoryFolderName[] = "History";
inline constexpr char EntryFileName[] = "entry.ini";

enum class HistoryKind { Replaced, BeforeRestore, Incomplete, Edited };

// "replaced", "before restore", "incomplete", "edited": the words of entry.ini and of every
// listing.
QString historyKindText(HistoryKind kind);
std::optional<HistoryKind> historyKindFrom(const QString& text);

struct HistoryEntry
{
    QString path; // the entry's folder
    HistoryKind kind = HistoryKind::Replaced;
    QDateTime time;
    QString unit;      // the identification from the files' header
    QString recipes;   // "1-3,7"
    QStringList files; // "System.ZC5", "Recipes.ZC5", or the one present

    QString name() const; // the entry's folder name
};

// The backup folder whose History/ takes the entries made for folder: folder itself, or, for a
// history entry, the backup folder it belongs to.
QString historyOwner(const QString& folder);
// <historyOwner(folder)>/History
QString historyDir(const QString& folder);
// Whether folder is an entry below a History/ folder.
bool isHistoryEntry(const QString& folder);

// The entry folder name for a time: "yyyy-MM-dd HH.mm.ss".
QString entryFolderName(const QDateTime& time);

// Creates a new, empty entry folder in historyDir(folder), named from time; a name that is
// taken gets " (2)", " (3)"... Its path; a failure is of kind DiskWrite.
Result<QString> createEntryFolder(const QString& folder, const QDateTime& time);

// The unit and recipes of the backup files in dir, for entry.ini and listings; path, kind and
// time are the caller's.
HistoryEntry describeBackupFiles(const QString& dir);

// The identification at the head of a backup file's first line, without its date and time.
QString unitOfHeaderLine(const QByteArray& firstLine);
// The same as the bytes that stand there, only the blanks before the date taken off.
QByteArray identOfHeaderLine(const QByteArray& firstLine);
// The first line of the file at path, without its line end (at most 512 bytes); empty when it
// cannot be read.
QByteArray firstLineOfFile(const QString& path);

// "1-3,7" for 1, 2, 3, 7.
QString recipeRangesText(QList<int> recipes);

// Writes entry.ini into entry.path as a complete new file; a failure is of kind DiskWrite.
Result<void> writeEntryFile(const HistoryEntry& entry);
// The entry in entryPath, from its entry.ini; nothing when it has none or its kind is unknown.
std::optional<HistoryEntry> readEntryFile(const QString& entryPath);

// The entries below folder's History/, newest first.
QList<HistoryEntry> readHistory(const QString& folder);

} // namespace zcv
