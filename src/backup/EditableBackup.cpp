/*
 * Reads a backup folder's two text files into lines and cells, lets single values and whole
 * recipes be changed in memory, and gives the bytes for a save. Each file goes through a bounded
 * read, a split into lines, a check of its head and a check of its value lines; the first failure
 * ends the whole read. Edits work on a copy of a line and store it only on success, with its
 * edited flag set. That flag later decides whether the text as read or a line built from the
 * values is given out.
 */
#include "EditableBackup.h"

#include "BackupFileValues.h"
#include "BackupFiles.h"
#include "BackupHistory.h"
#include "ParameterTables.h"
#include "RestorableValue.h"

#include "app/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zcv {
namespace {

const QByteArray EditLineEnd = backupfile::LineEnd;
const QByteArray EditMarker = "@";
const QByteArray RecipeLabelStart = "Recipe No.";
constexpr QByteArrayView CurrentFormatStart = "Zelto-Control V";

Failure damagedFile(const char* fileName, const QString& what)
{
    return {FailureKind::BadFile, QStringLiteral("%1: %2").arg(QLatin1String(fileName), what)};
}

// Line numbers in messages count from 1, so callers add 1 to a list index.
Failure damagedLine(const char* fileName, qsizetype line, const QString& what)
{
    return {FailureKind::BadFile,
            QStringLiteral("%1, line %2: %3").arg(QLatin1String(fileName)).arg(line).arg(what)};
}

// Usage tells a request that cannot be carried out from BadFile, which blames the files.
Failure refusedEdit(const QString& what)
{
    return {FailureKind::Usage, what};
}

Failure fileNotHeld(const char* fileName)
{
    return {FailureKind::BadFile,
            QStringLiteral("the backup holds no %1").arg(QLatin1String(fileName))};
}

// The file's lines without their CR LF; every line must end in CR LF, and no CR or LF stands
// anywhere else (the restore would end a value there).
Result<QList<QByteArray>> editableLines(const QByteArray& bytes, const char* fileName)
{
    if (bytes.isEmpty()) {
        return damagedFile(fileName, QStringLiteral("the file is empty"));
    }
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf(EditLineEnd, start);
        const QByteArray line = bytes.mid(start, end < 0 ? -1 : end - start);
        if (end < 0) {
            return damagedLine(fileName, lines.size() + 1,
                               QStringLiteral("the line does not end in CR LF"));
        }
        // The search above stops at the first CR LF pair, so what can be left in the line is a
        // stray CR or LF: "a" CR CR LF gives "a" CR here and is refused.
        if (line.contains('\r') || line.contains('\n')) {
            return damagedLine(fileName, lines.size() + 1,
                               QStringLiteral("a CR or LF stands inside the line"));
        }
        lines.append(line);
        start = end + EditLineEnd.size();
    }
    return lines;
}

// The head of the file: an optional header line, the label line and the marker line.
Result<BackupFileHead> editableHead(const QList<QByteArray>& lines, const char* fileName,
                                    bool recipes)
{
    // Only a whole line equal to "@" is found, and its index is also the number of lines before
    // it: 1 means a label line alone, 2 a header line and a label line.
    const qsizetype marker = lines.indexOf(EditMarker);
    if (marker < 0) {
        return damagedFile(fileName, QStringLiteral("it has no line \"@\""));
    }
    if (marker == 0) {
        return damagedFile(fileName, QStringLiteral("it has no label line before its \"@\""));
    }
    if (marker > 2) {
        return damagedFile(fileName,
                           QStringLiteral("%1 lines stand before its \"@\"; a backup writes a "
                                          "header line and a label line")
                               .arg(marker));
    }
    // The restore takes the first "@" for the marker: one before it would shift every value.
    for (qsizetype i = 0; i < marker; ++i) {
        if (lines[i].contains('@')) {
            return damagedLine(fileName, i + 1,
                               QStringLiteral("an \"@\" stands before the marker line"));
        }
    }
    BackupFileHead head;
    if (marker == 2) {
        head.header = lines[0] + EditLineEnd;
    }
    // In a file without a header line, lines[0] is the label line, and the format is then told
    // from that.
    head.earlierFormat = !lines[0].startsWith(CurrentFormatStart);
    const QByteArray& labels = lines[marker - 1];
    head.labels = labels + EditLineEnd;
    head.marker = EditMarker + EditLineEnd;
    if (!labels.endsWith('\t')) {
        return damagedLine(fileName, marker, QStringLiteral("the label line does not end in TAB"));
    }
    // The closing TAB is cut off before the split, or it would add an empty name at the end.
    // "Recipe No.", TAB, "A", TAB, "B", TAB gives three parts, and the two names A and B once the
    // first part is removed.
    QList<QByteArray> names = labels.chopped(1).split('\t');
    if (recipes) {
        if (names.first() != RecipeLabelStart) {
            return damagedLine(fileName, marker,
                               QStringLiteral("the label line does not begin with \"Recipe No.\""));
        }
        names.removeFirst();
    }
    const ParameterTables& t = parameterTables();
    const int most = recipes ? t.RecipeParamCount : t.SystemParamCount;
    // The upper bound keeps a column that passes the later checks below the parameter count, which
    // the step from column to parameter number needs. A recipe label line with nothing after
    // "Recipe No." is refused here; a system label line of one TAB still counts as one name and is
    // refused below as empty.
    if (names.isEmpty() || names.size() > most) {
        return damagedLine(fileName, marker,
                           QStringLiteral("the label line names %1 values, not 1 to %2")
                               .arg(names.size())
                               .arg(most));
    }
    for (const QByteArray& name : names) {
        if (name.trimmed().isEmpty()) {
            return damagedLine(fileName, marker,
                               QStringLiteral("the label line holds an empty name"));
        }
        head.names.append(QString::fromLatin1(name));
    }
    return head;
}

// The value lines of Recipes.ZC5 from line index first on, for a label line of names names.
Result<QMap<int, RecipeLine>> editableRecipeLines(const QList<QByteArray>& lines, qsizetype first,
                                                  qsizetype names)
{
    const char* name = RecipeFileName;
    QMap<int, RecipeLine> read;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        // A recipe line has no closing TAB, unlike the label line and the system value line, so
        // nothing is cut off: a TAB at its end counts as one more, empty value. A line with only
        // the number is a recipe without values.
        QList<QByteArray> fields = line.split('\t');
        bool isNumber = false;
        const int r = fields[0].toInt(&isNumber);
        // Writing the number back as text refuses spellings that toInt accepts: "05" reads as 5
        // but is not "5". An empty line ends here too, as its one field is no number.
        if (!isNumber || r < 1 || r > MaxRecipeNumber || QByteArray::number(r) != fields[0]) {
            return damagedLine(name, i + 1,
                               QStringLiteral("\"%1\" is no recipe number from 1 to %2")
                                   .arg(QString::fromLatin1(fields[0].left(20)))
                                   .arg(MaxRecipeNumber));
        }
        fields.removeFirst();
        // Fewer values than names are accepted, as a line may stop early; a surplus value would
        // have no name and no parameter.
        if (fields.size() > names) {
            return damagedLine(name, i + 1,
                               QStringLiteral("recipe %1 has %2 values; the label line names %3")
                                   .arg(r)
                                   .arg(fields.size())
                                   .arg(names));
        }
        // Without this test the insert would replace the earlier line and a save would lose it.
        // The order of the lines is not checked, as the map sorts them by number.
        if (read.contains(r)) {
            return damagedLine(name, i + 1,
                               QStringLiteral("recipe %1 stands a second time").arg(r));
        }
        read.insert(r, {r, fields, line + EditLineEnd});
    }
    return read;
}

// The value line of System.ZC5 at line index first, if there is one.
Result<SystemLine> editableSystemLine(const QList<QByteArray>& lines, qsizetype first,
                                      qsizetype names)
{
    const char* name = SystemFileName;
    SystemLine read;
    if (first >= lines.size()) {
        return read; // the file ends after its "@"
    }
    // The surplus line has index first + 1, hence first + 2 as its number in the message.
    if (lines.size() > first + 1) {
        return damagedLine(name, first + 2, QStringLiteral("a second value line"));
    }
    const QByteArray& line = lines.at(first);
    read.text = line + EditLineEnd;
    // An empty line means no values but still keeps its CR LF in text, so a save repeats it. The
    // TAB test must not see it, as it would refuse it. A line of one TAB is different: it holds
    // one empty value.
    if (!line.isEmpty()) {
        if (!line.endsWith('\t')) {
            return damagedLine(name, first + 1,
                               QStringLiteral("the value line does not end in TAB"));
        }
        read.values = line.chopped(1).split('\t');
    }
    if (read.values.size() > names) {
        return damagedLine(name, first + 1,
                           QStringLiteral("the value line holds %1 values; the label line "
                                          "names %2")
                               .arg(read.values.size())
                               .arg(names));
    }
    return read;
}

Result<QByteArray> readBoundedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("cannot read %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())};
    }
    QByteArray bytes = readAtMost(file, EditableBackup::MaxFileSize);
    // The limit is tested on the bytes that were read, not on a size asked for beforehand, which
    // could be out of date by the time of the read.
    if (bytes.size() > EditableBackup::MaxFileSize) {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("%1 is larger than %2 bytes, which no backup is")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(EditableBackup::MaxFileSize)};
    }
    return bytes;
}

} // namespace

// A file without a header line has no place for the time, so its head comes out the same at every
// save.
QByteArray BackupFileHead::bytes(const QDateTime& when, const QLocale& locale) const
{
    if (header.isEmpty()) {
        return labels + marker;
    }
    const QByteArray line = header.chopped(EditLineEnd.size());
    // Only the identification is carried over from the old line; date and time are made new. The
    // result is joined directly to the labels below, so it has to bring its own line end.
    const QByteArray restamped = backupfile::headerLine(identOfHeaderLine(line), when, locale);
    // A line that is no identification, date and time (one written by hand) may give an
    // identification cut short; one that would change how the restore reads the file is kept.
    if (restamped.startsWith(CurrentFormatStart) != line.startsWith(CurrentFormatStart)) {
        return header + labels + marker;
    }
    return restamped + labels + marker;
}

// The edited flag must be set whenever recipe or values no longer match text, or the save writes
// the old line.
QByteArray RecipeLine::bytes() const
{
    return edited ? backupfile::recipeValueLine(recipe, values) : text;
}

QByteArray SystemLine::bytes() const
{
    return edited ? backupfile::systemValueLine(values) : text;
}

// A file that does not exist is skipped, but one that exists and cannot be opened fails the read.
// The head is stored before the values are checked; this does no harm, since a failure returns
// without the half-filled backup.
Result<EditableBackup> EditableBackup::read(const QString& folder)
{
    EditableBackup backup;
    bool any = false;
    for (const char* name : {RecipeFileName, SystemFileName}) {
        const QString path = backupFilePath(folder, name);
        if (!QFileInfo(path).exists()) {
            continue;
        }
        any = true;
        const Result<QByteArray> bytes = readBoundedFile(path);
        if (!bytes) {
            return bytes.failure();
        }
        const Result<QList<QByteArray>> lines = editableLines(*bytes, name);
        if (!lines) {
            return lines.failure();
        }
        const bool recipes = QByteArrayView(name) == RecipeFileName;
        const Result<BackupFileHead> head = editableHead(*lines, name, recipes);
        if (!head) {
            return head.failure();
        }
        // The marker line is at index 1 without a header line and at index 2 with one, so the
        // values start at index 2 or 3.
        const qsizetype first = head->header.isEmpty() ? 2 : 3; // the first value line
        const qsizetype names = head->names.size();
        if (recipes) {
            backup.recipeHead_ = *head;
            backup.recipeBytes_ = *bytes;
        } else {
            backup.systemHead_ = *head;
            backup.systemBytes_ = *bytes;
        }
        if (recipes) {
            Result<QMap<int, RecipeLine>> values = editableRecipeLines(*lines, first, names);
            if (!values) {
                return values.failure();
            }
            backup.recipeLines_ = *values;
        } else {
            Result<SystemLine> values = editableSystemLine(*lines, first, names);
            if (!values) {
                return values.failure();
            }
            backup.systemLine_ = *values;
        }
    }
    // These copies are the baseline for changed() and have to be taken before the first edit. For
    // a file that is not there they are empty, like the lines they are compared with.
    backup.readRecipeValues_ = backup.recipeValues();
    backup.readSystemValues_ = backup.systemLine_.values;
    if (!any) {
        return Failure{FailureKind::BadFile,
                       QStringLiteral("%1 holds neither %2 nor %3")
                           .arg(QDir::toNativeSeparators(folder), QLatin1String(RecipeFileName),
                                QLatin1String(SystemFileName))};
    }
    return backup;
}

// Recipe parameter numbers come from a table, while the system ones run on from a first number.
// Neither method checks the column; the setters here do so before they call them.
int EditableBackup::recipeParameterOf(int column)
{
    return parameterTables().RecipeParamNumbers.at(column);
}

int EditableBackup::systemParameterOf(int column)
{
    return ParameterTables::FirstSystemParameter + column;
}

std::optional<RecipeLine> EditableBackup::recipeLine(int recipe) const
{
    const auto it = recipeLines_.constFind(recipe);
    return it == recipeLines_.cend() ? std::nullopt : std::optional<RecipeLine>(*it);
}

// A missing file is reported before a bad number. Whether the recipe exists is left to
// heldRecipe(), so that copyRecipe() can use this check for a target that is still free.
Result<void> EditableBackup::checkRecipeNumber(int recipe) const
{
    if (!recipeHead_) {
        return fileNotHeld(RecipeFileName);
    }
    if (recipe < 1 || recipe > MaxRecipeNumber) {
        return refusedEdit(
            QStringLiteral("recipe %1 is not from 1 to %2").arg(recipe).arg(MaxRecipeNumber));
    }
    return {};
}

// The line is returned as a copy, so a caller can change it and drop it again without touching the
// backup.
Result<RecipeLine> EditableBackup::heldRecipe(int recipe) const
{
    if (const Result<void> checked = checkRecipeNumber(recipe); !checked) {
        return checked.failure();
    }
    if (const auto line = recipeLine(recipe)) {
        return *line;
    }
    return refusedEdit(
        QStringLiteral("%1 holds no recipe %2").arg(QLatin1String(RecipeFileName)).arg(recipe));
}

namespace {

// Sets column of values as a restore of the file would take typed; where names the value in a
// refusal ("recipe 5 Moisture target").
Result<ValueChange> setCellValue(QList<QByteArray>& values, int column, const QString& typed,
                                 const QString& where, const QString& lineName,
                                 const ValuePlace& place)
{
    ValueChange change;
    // Set before the first refusal, because the message below must not repeat a password that was
    // typed.
    change.secret = place.system && place.parameter == ParameterTables::PasswordParameter;
    // The label line can name more columns than this line has values: with 25 names and 10 values,
    // column 12 has a name but no cell. A negative column must have been refused by the caller.
    if (column >= values.size()) {
        return refusedEdit(QStringLiteral("%1: past the end of %2, which holds %3 values")
                               .arg(where, lineName)
                               .arg(values.size()));
    }
    const Result<QByteArray> value = restorableValue(typed, place);
    if (!value) {
        const QString what = change.secret ? QStringLiteral("the value typed")
                                           : QStringLiteral("\"%1\"").arg(typed.trimmed());
        return refusedEdit(QStringLiteral("%1: %2 %3").arg(where, what, value.text()));
    }
    // The old value has to be taken before the cell is overwritten. Every refusal comes before
    // this point and leaves values as they were.
    change.before = values[column];
    change.after = *value;
    values[column] = *value;
    return change;
}

} // namespace

Result<ValueChange> EditableBackup::setRecipeValue(int recipe, int column, const QString& typed)
{
    const Result<RecipeLine> held = heldRecipe(recipe);
    if (!held) {
        return held.failure();
    }
    RecipeLine line = *held;
    // The head can be used unchecked here, because heldRecipe() fails when the file is missing.
    const BackupFileHead& head = *recipeHead_;
    if (column < 0 || column >= head.names.size()) {
        return refusedEdit(
            QStringLiteral("%1 has no column %2").arg(QLatin1String(RecipeFileName)).arg(column));
    }
    const QString where = QStringLiteral("recipe %1 %2").arg(recipe).arg(head.names[column]);
    const Result<ValueChange> change =
        setCellValue(line.values, column, typed, where, QStringLiteral("its line"),
                     {false, recipeParameterOf(column), head.earlierFormat});
    // When the new bytes equal the old ones the line is not stored, so it stays unedited and is
    // saved exactly as it was read.
    if (change && change->changed()) {
        line.edited = true;
        recipeLines_.insert(recipe, line);
    }
    return change;
}

// When the file ends after its "@" there are no cells, so setCellValue() refuses every column that
// has a name.
Result<ValueChange> EditableBackup::setSystemValue(int column, const QString& typed)
{
    if (!systemHead_) {
        return fileNotHeld(SystemFileName);
    }
    const BackupFileHead& head = *systemHead_;
    if (column < 0 || column >= head.names.size()) {
        return refusedEdit(
            QStringLiteral("%1 has no column %2").arg(QLatin1String(SystemFileName)).arg(column));
    }
    SystemLine line = systemLine_;
    const QString where = QStringLiteral("system %1").arg(head.names[column]);
    const Result<ValueChange> change =
        setCellValue(line.values, column, typed, where, QStringLiteral("the value line"),
                     {true, systemParameterOf(column), head.earlierFormat});
    if (change && change->changed()) {
        line.edited = true;
        systemLine_ = line;
    }
    return change;
}

// Copying a recipe onto itself needs overwrite like any other existing target, and then leaves its
// values alone but marks the line edited. The target takes over the source's number of values,
// even where its own line was longer.
Result<void> EditableBackup::copyRecipe(int from, int to, bool overwrite)
{
    const Result<RecipeLine> held = heldRecipe(from);
    if (!held) {
        return held.failure();
    }
    if (const Result<void> checked = checkRecipeNumber(to); !checked) {
        return checked;
    }
    if (!overwrite && recipeLines_.contains(to)) {
        return refusedEdit(QStringLiteral("recipe %1 exists already").arg(to));
    }
    RecipeLine line = *held;
    line.recipe = to;
    // The copied text still begins with the source's number. Copying 3 to 7 without this flag
    // would save a second line for recipe 3 and none for 7.
    line.edited = true;
    recipeLines_.insert(to, line);
    return {};
}

// The last recipe may be deleted too; a save then writes only the head, which read() accepts.
Result<void> EditableBackup::deleteRecipe(int recipe)
{
    if (const Result<RecipeLine> line = heldRecipe(recipe); !line) {
        return line.failure();
    }
    recipeLines_.remove(recipe);
    return {};
}

// Nothing is checked here. The number inside line should equal recipe, since the map sorts by the
// key while the saved line and changed() use the number in the line. The edited flag comes back
// with the line, so undoing a first edit brings back the text as read.
void EditableBackup::putRecipeLine(int recipe, const std::optional<RecipeLine>& line)
{
    if (line) {
        recipeLines_.insert(recipe, *line);
    } else {
        recipeLines_.remove(recipe);
    }
}

QStringList EditableBackup::fileNames() const
{
    QStringList names;
    if (systemHead_) {
        names << QLatin1String(SystemFileName);
    }
    if (recipeHead_) {
        names << QLatin1String(RecipeFileName);
    }
    return names;
}

// Any name other than that of the recipe file gives the system file's bytes, which are empty when
// that file is not held.
QByteArray EditableBackup::bytesAsRead(const QString& fileName) const
{
    return fileName == QLatin1String(RecipeFileName) ? recipeBytes_ : systemBytes_;
}

QMap<QString, QByteArray> EditableBackup::filesAsRead() const
{
    QMap<QString, QByteArray> files;
    for (const QString& name : fileNames()) {
        files.insert(name, bytesAsRead(name));
    }
    return files;
}

QByteArray EditableBackup::body(const QString& fileName) const
{
    QByteArray bytes;
    if (fileName == QLatin1String(RecipeFileName)) {
        // The map runs in ascending key order, so a recipe 7 copied into a file with 3 and 12 is
        // written between them.
        for (const RecipeLine& line : recipeLines_) {
            bytes += line.bytes();
        }
    } else {
        bytes = systemLine_.bytes();
    }
    return bytes;
}

// Only for a name that fileNames() gives: the head of a file that is not held is an empty optional
// and must not be read.
QByteArray EditableBackup::bytesToSave(const QString& fileName, const QDateTime& when,
                                       const QLocale& locale) const
{
    const bool recipes = fileName == QLatin1String(RecipeFileName);
    const BackupFileHead& head = recipes ? *recipeHead_ : *systemHead_;
    return head.bytes(when, locale) + body(fileName);
}

QMap<int, QList<QByteArray>> EditableBackup::recipeValues() const
{
    QMap<int, QList<QByteArray>> values;
    for (const RecipeLine& line : recipeLines_) {
        values.insert(line.recipe, line.values);
    }
    return values;
}

// Values are compared, not edited flags, so setting a value and then setting it back counts as no
// change, as does copying to a free recipe and deleting the copy.
bool EditableBackup::changed() const
{
    return recipeValues() != readRecipeValues_ || systemLine_.values != readSystemValues_;
}

} // namespace zcv
