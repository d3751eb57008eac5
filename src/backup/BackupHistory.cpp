/*
 * Manages the history of a backup folder: subfolders named by time, each described by an entry
 * file of key=value lines. createEntryFolder makes the subfolder, describeBackupFiles gathers
 * unit, recipes and file names from the backup files in a folder, writeEntryFile stores the
 * description and readHistory lists the stored ones. describeBackupFiles leaves path, kind and
 * time unset, and writeEntryFile needs them. Paths go through historyOwner, so a backup folder and
 * one of its entries lead to the same history.
 */
#include "BackupHistory.h"

#include "BackupFileValues.h"
#include "BackupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace zcv {
namespace {

constexpr char TimeFormat[] = "yyyy-MM-dd HH:mm:ss";
// Dots instead of colons, because Windows allows no colon in a folder name.
constexpr char FolderTimeFormat[] = "yyyy-MM-dd HH.mm.ss";
// The header line puts the identification, the date and the time each in a print zone.
constexpr int PrintZone = 14;

// A missing key and an empty value both give an empty string. If a key occurs twice, the first
// line counts.
QString entryValue(const QList<QByteArray>& lines, const char* key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray& line : lines) {
        if (line.startsWith(prefix)) {
            return QString::fromUtf8(line.mid(prefix.size())).trimmed();
        }
    }
    return {};
}

} // namespace

// These texts are stored in the entry files and read back by historyKindFrom. Changing one would
// make readHistory skip the entries already written with it.
QString historyKindText(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Replaced:
        return QStringLiteral("replaced");
    case HistoryKind::BeforeRestore:
        return QStringLiteral("before restore");
    case HistoryKind::Incomplete:
        return QStringLiteral("incomplete");
    case HistoryKind::Edited:
        return QStringLiteral("edited");
    }
    return {};
}

// The comparison is exact, including case. A new kind has to be added to this list too, or its
// entries can be written but not read.
std::optional<HistoryKind> historyKindFrom(const QString& text)
{
    for (HistoryKind k : {HistoryKind::Replaced, HistoryKind::BeforeRestore,
                          HistoryKind::Incomplete, HistoryKind::Edited}) {
        if (historyKindText(k) == text) {
            return k;
        }
    }
    return std::nullopt;
}

QString HistoryEntry::name() const
{
    return QFileInfo(path).fileName();
}

// Judged by the path alone, without looking at the disk. cleanPath removes a trailing separator,
// which would otherwise make the folder itself look like the parent.
bool isHistoryEntry(const QString& folder)
{
    const QDir parent = QFileInfo(QDir::cleanPath(folder)).dir();
    return parent.dirName() == QLatin1String(HistoryFolderName);
}

QString historyOwner(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (!isHistoryEntry(clean)) {
        return clean;
    }
    // An entry lies two levels below its owner: the first step leads to the history folder, cdUp
    // to the backup folder.
    QDir owner = QFileInfo(clean).dir();
    owner.cdUp();
    return owner.path();
}

QString historyDir(const QString& folder)
{
    return QDir(historyOwner(folder)).filePath(QLatin1String(HistoryFolderName));
}

QString entryFolderName(const QDateTime& time)
{
    return time.toString(QLatin1String(FolderTimeFormat));
}

Result<QString> createEntryFolder(const QString& folder, const QDateTime& time)
{
    const auto cannotCreate = [](const QString& path) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(path))};
    };
    const QString history = historyDir(folder);
    if (!QDir().mkpath(history)) {
        return cannotCreate(history);
    }
    const QString base = entryFolderName(time);
    QDir dir(history);
    // The first entry of a second gets the plain name, the next ones " (2)", " (3)" and so on. The
    // bound keeps the search from running on without end.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        // mkdir fails on a name that is taken, so two writers never share an entry.
        if (!dir.exists(name) && dir.mkdir(name)) {
            return dir.filePath(name);
        }
        // If the name still does not exist, mkdir failed for another reason, and a further number
        // would not help. If it exists, another writer may just have taken it, and the next number
        // is tried.
        if (!dir.exists(name)) {
            return cannotCreate(dir.filePath(name));
        }
    }
    return Failure{FailureKind::DiskWrite, QStringLiteral("too many entries named %1").arg(base)};
}

QByteArray firstLineOfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The limit keeps a file without line breaks from being read whole for its first line.
    QByteArray line = f.readLine(512);
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

QString unitOfHeaderLine(const QByteArray& firstLine)
{
    return QString::fromLatin1(identOfHeaderLine(firstLine)).trimmed();
}

QByteArray identOfHeaderLine(const QByteArray& firstLine)
{
    // The date and the time each start a print zone after a blank and are shorter than one
    // zone; the identification may itself hold a blank at a zone's start, so take the
    // second-last item start, not the second.
    QList<qsizetype> starts;
    for (qsizetype b = PrintZone; b < firstLine.size(); b += PrintZone) {
        if (firstLine.at(b - 1) == ' ' && firstLine.at(b) != ' ') {
            starts.append(b);
        }
    }
    // With a 20-byte identification that has a blank at 13, the starts are 14, 28 (date) and 42
    // (time). The second last is 28, so the first 28 bytes are taken and the padding is cut back
    // to 20. A line with fewer than two starts is taken whole.
    QByteArray ident = starts.size() < 2 ? firstLine : firstLine.left(starts.at(starts.size() - 2));
    while (ident.endsWith(' ')) {
        ident.chop(1);
    }
    return ident;
}

// Works on its own copy, so the caller's list keeps its order. 7, 1, 2, 3, 2 becomes "1-3,7"; an
// empty list gives an empty text.
QString recipeRangesText(QList<int> recipes)
{
    std::sort(recipes.begin(), recipes.end());
    recipes.erase(std::unique(recipes.begin(), recipes.end()), recipes.end());
    QStringList parts;
    for (qsizetype i = 0; i < recipes.size();) {
        qsizetype j = i;
        // j runs to the last number of an unbroken row. In 1, 2, 3, 7 it stops at index 2, which
        // gives "1-3", and the next round starts at the 7.
        while (j + 1 < recipes.size() && recipes.at(j + 1) == recipes.at(j) + 1) {
            ++j;
        }
        parts << (j == i ? QString::number(recipes.at(i))
                         : QStringLiteral("%1-%2").arg(recipes.at(i)).arg(recipes.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

HistoryEntry describeBackupFiles(const QString& dir)
{
    HistoryEntry entry;
    for (const char* name : {SystemFileName, RecipeFileName}) {
        const QString path = QDir(dir).filePath(QLatin1String(name));
        if (!QFileInfo::exists(path)) {
            continue;
        }
        entry.files << QLatin1String(name);
        // The system file is looked at first; the recipe file's header counts if that gave no
        // unit.
        if (entry.unit.isEmpty()) {
            entry.unit = unitOfHeaderLine(firstLineOfFile(path));
        }
    }
    if (entry.files.contains(QLatin1String(RecipeFileName))) {
        // The reader calls the function before each byte, so it gets an empty one and not a null
        // one. The recipes listed are those up to where the reading stops.
        entry.recipes =
            recipeRangesText(readBackupFileValues(dir, RecipeFileName, [] {}).recipes());
    }
    return entry;
}

Result<void> writeEntryFile(const HistoryEntry& entry)
{
    // QSaveFile writes to a temporary file and puts it in place at commit. A failure before that
    // leaves no half-written entry file.
    QSaveFile file(QDir(entry.path).filePath(QLatin1String(EntryFileName)));
    // Unbuffered, so that a write that fails on a full disk is seen before the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failure{FailureKind::DiskWrite, file.errorString()};
    }
    // One arg call with all the texts replaces the markers in a single pass, so a "%2" inside a
    // unit name stays as it is.
    const QString text =
        QStringLiteral("[Entry]\r\nKind=%1\r\nTime=%2\r\nUnit=%3\r\nRecipes=%4\r\n"
                       "Files=%5\r\n")
            .arg(historyKindText(entry.kind), entry.time.toString(QLatin1String(TimeFormat)),
                 entry.unit, entry.recipes, entry.files.join(QLatin1Char(',')));
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return Failure{FailureKind::DiskWrite, file.errorString()};
    }
    return {};
}

std::optional<HistoryEntry> readEntryFile(const QString& entryPath)
{
    QFile f(QDir(entryPath).filePath(QLatin1String(EntryFileName)));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QList<QByteArray> lines = f.read(64 * 1024).split('\n');
    for (QByteArray& line : lines) {
        line = line.trimmed();
    }
    const auto kind = historyKindFrom(entryValue(lines, "Kind"));
    // A known kind is what makes the file an entry. Other missing keys are accepted and leave
    // empty texts, or an invalid time.
    if (!kind) {
        return std::nullopt;
    }
    HistoryEntry entry;
    entry.path = entryPath;
    entry.kind = *kind;
    entry.time = QDateTime::fromString(entryValue(lines, "Time"), QLatin1String(TimeFormat));
    entry.unit = entryValue(lines, "Unit");
    entry.recipes = entryValue(lines, "Recipes");
    const QString files = entryValue(lines, "Files");
    // Splitting an empty text would give a list with one empty name, not an empty list.
    entry.files = files.isEmpty() ? QStringList{} : files.split(QLatin1Char(','));
    return entry;
}

QList<HistoryEntry> readHistory(const QString& folder)
{
    QList<HistoryEntry> entries;
    const QDir dir(historyDir(folder));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Subfolders without a readable entry file are passed over, so a folder that
        // createEntryFolder has made does not show before its entry file is written.
        if (auto entry = readEntryFile(dir.filePath(name))) {
            entries.append(*entry);
        }
    }
    // Newest first; entries of one second in the order of their " (n)" suffix, latest first.
    std::sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        if (a.time != b.time) {
            return a.time > b.time;
        }
        // Length is compared before text because "(9)" sorts after "(10)" as text. The longer "
        // (10)" thus comes ahead of " (9)", and the plain name, being the shortest, comes last.
        if (a.name().size() != b.name().size()) {
            return a.name().size() > b.name().size();
        }
        return a.name() > b.name();
    });
    return entries;
}

} // namespace zcv
