/*
 * Swaps new backup files for the earlier ones by single renames, so that a run cut off at some
 * point can be carried on or undone. replaceBackupFiles makes the history entry, writes the
 * journal and then hands over to rollForward; when that fails, rollBack reverses the moves. The
 * journal is written once and does not record progress: both functions work out what is done from
 * which files lie where, which lets them run again on a half-finished folder. settleLockedFolder
 * is the way in for the next job, and goes through finishJournal to the same two functions. The
 * order of the steps carries the whole scheme, so moving one changes what a killed run leaves
 * behind.
 */
#include "BackupJournal.h"

#include "BackupFiles.h"
#include "BackupHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <optional>

namespace zcv {
namespace {

// Both the order in which files are looked for and the list of names that readJournal accepts.
const QStringList PairNames{QLatin1String(SystemFileName), QLatin1String(RecipeFileName)};

struct Journal
{
    QString entry; // the entry folder's name in History/; empty when nothing was replaced
    // Target names such as "System.ZC5"; the name of the new file is derived with newFileName
    // where it is needed.
    QStringList files;
    HistoryKind kind = HistoryKind::Replaced; // what the entry is called
};

// How rollForward ended when no step failed; a failed step is the Failure of its Result instead.
enum class Ending { Done, Stopped };

// Asks the hook before each step.
class Steps
{
public:
    explicit Steps(const StepHook& hook) : hook_(hook) {}
    StepFate next()
    {
        ++count_;
        // An empty hook lets every step go. Only steps that are really due are counted: replacing
        // a full pair takes eight (entry folder, journal, two moves into the entry, entry.ini, two
        // renames, journal removal), while a folder without earlier files takes four.
        return hook_ ? hook_(count_) : StepFate::Go;
    }

private:
    // A reference, so the hook must outlive this object; a temporary passed to the constructor
    // would dangle.
    const StepHook& hook_;
    int count_ = 0;
};

QString pathIn(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Also a link that leads nowhere: it is a file of the folder all the same.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A plain rename, never a copy (as QFile::rename falls back to across file systems): a move
// that cannot be made in one step fails and is undone rather than leaving half a file.
bool move(const QString& from, const QString& to)
{
    if (present(to)) {
        return false; // a rename would replace it
    }
    std::error_code error;
    // The overload with an error code reports a failure by value instead of throwing, so callers
    // can go on to undo their steps.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

QString cannotMove(const QString& from, const QString& to)
{
    return QStringLiteral("cannot move %1 to %2")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

// Names and dates an entry by its newest file: for files of 10:00 and 10:05 it gives 10:05.
// Without a usable file time it falls back to the current time.
QDateTime latestFileTime(const QStringList& paths)
{
    QDateTime latest;
    for (const QString& path : paths) {
        const QDateTime t = QFileInfo(path).lastModified();
        if (!latest.isValid() || t > latest) {
            latest = t;
        }
    }
    return latest.isValid() ? latest : QDateTime::currentDateTime();
}

QStringList backupFilesIn(const QString& dir)
{
    QStringList paths;
    for (const QString& name : PairNames) {
        if (present(pathIn(dir, name))) {
            paths << pathIn(dir, name);
        }
    }
    return paths;
}

// Call it once the files are in the entry, since unit, recipes and time are all read from there. A
// rename keeps a file's modification time, so the time still matches the one the folder was named
// from.
Result<void> writeEntry(const QString& entryPath, HistoryKind kind)
{
    HistoryEntry entry = describeBackupFiles(entryPath);
    entry.path = entryPath;
    entry.kind = kind;
    entry.time = latestFileTime(backupFilesIn(entryPath));
    return writeEntryFile(entry);
}

Result<void> writeJournal(const QString& folder, const Journal& journal)
{
    // QSaveFile puts the text under its final name only at commit, so a run killed while writing
    // leaves no half-written journal.
    QSaveFile file(pathIn(folder, QLatin1String(JournalFileName)));
    const QByteArray text =
        QStringLiteral("[Journal]\r\nStep=replace\r\nEntry=%1\r\nFiles=%2\r\nKind=%3\r\n")
            .arg(journal.entry, journal.files.join(QLatin1Char(',')), historyKindText(journal.kind))
            .toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(text) != text.size() || !file.commit()) {
        return Failure{FailureKind::DiskWrite, file.errorString()};
    }
    return {};
}

// Nothing only when the file cannot be opened. Unknown lines are skipped, so a damaged journal can
// come back with no entry or no files; rollForward and rollBack have to cope with both.
std::optional<Journal> readJournal(const QString& folder)
{
    QFile file(pathIn(folder, QLatin1String(JournalFileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    Journal journal;
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        // Splitting at the line feed leaves the carriage return on each line; trimming takes it
        // off before the values are cut out.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Entry="))) {
            journal.entry = line.mid(6);
        } else if (line.startsWith(QLatin1String("Kind="))) {
            // A journal without it, or with a kind it does not know, replaced a backup.
            journal.kind = historyKindFrom(line.mid(5)).value_or(HistoryKind::Replaced);
        } else if (line.startsWith(QLatin1String("Files="))) {
            // Only the pair's own names: a damaged journal moves nothing else.
            for (const QString& name : line.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (PairNames.contains(name)) {
                    journal.files << name;
                }
            }
        }
    }
    // An entry name is one folder below History/, never a way out of it.
    if (journal.entry.contains(QLatin1Char('/')) || journal.entry.contains(QLatin1Char('\\')) ||
        journal.entry.startsWith(QLatin1Char('.'))) {
        // With the name cleared, rollForward fails as soon as an earlier file would have to move,
        // and finishJournal then turns to rollBack.
        journal.entry.clear();
    }
    return journal;
}

QString entryPathOf(const QString& folder, const Journal& journal)
{
    return journal.entry.isEmpty() ? QString() : pathIn(historyDir(folder), journal.entry);
}

// Steps 3 to 5, from wherever a killed run stopped: each step is seen done by the files' places.
// A step that fails names the file it could not replace.
Result<Ending> rollForward(const QString& folder, const Journal& journal, Steps& steps)
{
    const QString entryPath = entryPathOf(folder, journal);
    for (const QString& name : journal.files) {
        const QString target = pathIn(folder, name);
        // A missing new file means it already became the target, and moving that target would put
        // the new backup into the history. A missing target means the earlier file has already
        // moved or never existed.
        if (!present(pathIn(folder, newFileName(name))) || !present(target)) {
            continue;
        }
        const QString kept = pathIn(entryPath, name);
        const StepFate fate = steps.next();
        if (fate == StepFate::Stop) {
            return Ending::Stopped;
        }
        // An earlier file with no entry to go to is a failure, never a reason to overwrite it.
        if (entryPath.isEmpty() || fate == StepFate::Fail || !move(target, kept)) {
            return replacementFailed(name);
        }
    }
    // Comes after the moves because entry.ini describes the files in the entry, and is skipped if
    // a former run already wrote it.
    if (!entryPath.isEmpty() && !present(pathIn(entryPath, QLatin1String(EntryFileName))) &&
        !backupFilesIn(entryPath).isEmpty()) {
        const StepFate fate = steps.next();
        if (fate == StepFate::Stop) {
            return Ending::Stopped;
        }
        if (fate == StepFate::Fail || !writeEntry(entryPath, journal.kind)) {
            return replacementFailed(journal.files.value(0));
        }
    }
    // Starts only when no earlier file is left in the way, as move refuses a target that exists.
    for (const QString& name : journal.files) {
        const QString fresh = pathIn(folder, newFileName(name));
        if (!present(fresh)) {
            continue;
        }
        const QString target = pathIn(folder, name);
        const StepFate fate = steps.next();
        if (fate == StepFate::Stop) {
            return Ending::Stopped;
        }
        if (fate == StepFate::Fail || !move(fresh, target)) {
            return replacementFailed(name);
        }
    }
    // The journal goes last: as long as it exists, settleLockedFolder takes the replacement as
    // unfinished. If it cannot be removed, the step fails like the others and the caller rolls
    // back.
    const StepFate fate = steps.next();
    if (fate == StepFate::Stop) {
        return Ending::Stopped;
    }
    if (fate == StepFate::Fail || !QFile::remove(pathIn(folder, QLatin1String(JournalFileName)))) {
        return replacementFailed(journal.files.value(0));
    }
    return Ending::Done;
}

// Puts back what rollForward did: the new files beside the targets again, the earlier files
// in place, the entry gone.
Result<void> rollBack(const QString& folder, const Journal& journal)
{
    const QString entryPath = entryPathOf(folder, journal);
    QString error;
    // The new files must leave the target names first, or move would refuse to bring the earlier
    // files back. A move that fails does not end the loops; the rest is still put back, and the
    // last error is the one returned.
    for (const QString& name : journal.files) {
        const QString target = pathIn(folder, name);
        const QString fresh = pathIn(folder, newFileName(name));
        // Without its new file beside it, the target is the new file renamed into place.
        if (!present(fresh) && present(target) && !move(target, fresh)) {
            error = cannotMove(target, fresh);
        }
    }
    for (const QString& name : journal.files) {
        const QString target = pathIn(folder, name);
        const QString kept = pathIn(entryPath, name);
        if (!entryPath.isEmpty() && present(kept) && !move(kept, target)) {
            error = cannotMove(kept, target);
        }
    }
    // While a backup file is still in the entry, its entry.ini stays with it.
    if (!entryPath.isEmpty() && backupFilesIn(entryPath).isEmpty()) {
        QFile::remove(pathIn(entryPath, QLatin1String(EntryFileName)));
        QDir().rmdir(entryPath);
    }
    // Returning here leaves the journal in place, so the next job tries again.
    if (!error.isEmpty()) {
        return Failure{FailureKind::DiskWrite, error};
    }
    QFile::remove(pathIn(folder, QLatin1String(JournalFileName)));
    return {};
}

// Success means the folder is consistent, not that the replacement was completed: after a rollBack
// the new files still lie beside the earlier ones, and settleLockedFolder then keeps them as an
// incomplete entry.
Result<void> finishJournal(const QString& folder)
{
    const std::optional<Journal> journal = readJournal(folder);
    if (!journal) {
        return Failure{
            FailureKind::DiskWrite,
            QStringLiteral("cannot read %1")
                .arg(QDir::toNativeSeparators(pathIn(folder, QLatin1String(JournalFileName))))};
    }
    // A named variable because Steps keeps a reference to it. Being empty, it never stops a step.
    const StepHook none;
    Steps steps(none);
    if (const Result<Ending> ended = rollForward(folder, *journal, steps);
        ended && *ended == Ending::Done) {
        return {};
    }
    return rollBack(folder, *journal);
}

// Entry folders without entry.ini, empty or holding backup files: left by a run killed while
// it filled them. A folder holding anything else is not ours to touch.
QStringList entriesWithoutEntryFile(const QString& folder)
{
    QStringList out;
    const QDir history(historyDir(folder));
    for (const QString& name : history.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir entry(history.filePath(name));
        // Hidden and system files count as content here, so a folder that only looks empty is left
        // out.
        if (!present(entry.filePath(QLatin1String(EntryFileName))) &&
            (entry.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ||
             !backupFilesIn(entry.path()).isEmpty())) {
            out << entry.path();
        }
    }
    return out;
}

bool newFilesLeft(const QString& folder)
{
    for (const QString& name : PairNames) {
        if (present(pathIn(folder, newFileName(name)))) {
            return true;
        }
    }
    return false;
}

} // namespace

QString newFileName(const QString& fileName)
{
    return QLatin1Char('.') + fileName + QLatin1String(NewFileSuffix);
}

Failure replacementFailed(const QString& file)
{
    return {FailureKind::DiskWrite,
            QStringLiteral("Error replacing %1 - Backup cancelled").arg(file)};
}

Result<ReplacementEnd> replaceBackupFiles(const QString& folder, const QStringList& names,
                                          const StepHook& hook, HistoryKind kind)
{
    // One counter runs through this function and rollForward, so the hook sees a single sequence
    // of steps.
    Steps steps(hook);
    Journal journal{{}, names, kind};
    QStringList earlier;
    for (const QString& name : names) {
        if (present(pathIn(folder, name))) {
            earlier << pathIn(folder, name);
        }
    }
    if (!earlier.isEmpty()) {
        const StepFate fate = steps.next();
        if (fate == StepFate::Stop) {
            return ReplacementEnd::Stopped;
        }
        if (fate == StepFate::Fail) {
            return replacementFailed(names.value(0));
        }
        // The entry folder comes before the journal, which has to name it. A run killed between
        // the two leaves an empty folder that settleLockedFolder removes.
        const Result<QString> entry = createEntryFolder(folder, latestFileTime(earlier));
        if (!entry) {
            return replacementFailed(names.value(0));
        }
        // Taken from the path returned, not from the time, because a name already in use gets a
        // suffix such as " (2)".
        journal.entry = QFileInfo(*entry).fileName();
    }
    const StepFate fate = steps.next();
    if (fate == StepFate::Stop) {
        return ReplacementEnd::Stopped;
    }
    if (fate == StepFate::Fail || !writeJournal(folder, journal)) {
        if (!journal.entry.isEmpty()) {
            // No file has moved yet, so taking back the empty entry folder undoes everything.
            QDir().rmdir(entryPathOf(folder, journal));
        }
        return replacementFailed(names.value(0));
    }
    const Result<Ending> ended = rollForward(folder, journal, steps);
    if (!ended) {
        // Undone as far as it can be; what is left the next job puts in order.
        (void)rollBack(folder, journal);
        // Reports the step that failed, even when undoing it failed as well.
        return ended.failure();
    }
    return *ended == Ending::Done ? ReplacementEnd::Replaced : ReplacementEnd::Stopped;
}

Result<void> keepNewFilesAsIncomplete(const QString& folder)
{
    QStringList names;
    QStringList paths;
    for (const QString& name : PairNames) {
        if (present(pathIn(folder, newFileName(name)))) {
            names << name;
            paths << pathIn(folder, newFileName(name));
        }
    }
    // The normal case after a successful backup: no new files are left, and no entry is made.
    if (names.isEmpty()) {
        return {};
    }
    const Result<QString> entry = createEntryFolder(folder, latestFileTime(paths));
    if (!entry) {
        return entry.failure();
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Inside the entry a file gets its plain name, ".System.ZC5.new" becoming "System.ZC5". If
        // a later move fails, the files already moved stay in an entry without entry.ini, which
        // settleLockedFolder completes next time.
        if (!move(paths.at(i), pathIn(*entry, names.at(i)))) {
            return Failure{FailureKind::DiskWrite,
                           cannotMove(paths.at(i), pathIn(*entry, names.at(i)))};
        }
    }
    return writeEntry(*entry, HistoryKind::Incomplete);
}

bool folderNeedsSettling(const QString& folder)
{
    // Has to check the same three leftovers that settleLockedFolder handles; a new kind of
    // leftover belongs in both.
    return present(pathIn(folder, QLatin1String(JournalFileName))) || newFilesLeft(folder) ||
           !entriesWithoutEntryFile(folder).isEmpty();
}

Result<void> settleLockedFolder(const QString& folder)
{
    // The journal must come first. Its new files would otherwise be filed as incomplete before the
    // replacement could use them, and its half-filled entry would be marked incomplete instead of
    // getting the kind the journal names.
    if (present(pathIn(folder, QLatin1String(JournalFileName)))) {
        if (Result<void> finished = finishJournal(folder); !finished) {
            return finished;
        }
    }
    if (Result<void> kept = keepNewFilesAsIncomplete(folder); !kept) {
        return kept;
    }
    for (const QString& entryPath : entriesWithoutEntryFile(folder)) {
        if (backupFilesIn(entryPath).isEmpty()) {
            QDir().rmdir(entryPath); // only when empty: anything else in it stays
        } else if (Result<void> written = writeEntry(entryPath, HistoryKind::Incomplete);
                   !written) {
            return written;
        }
    }
    return {};
}

} // namespace zcv
