/*
 * Reads one backup file in a single pass into BackupFileValues. readBackupFileValues sets found,
 * marked and newFormat step by step, so that a caller can tell a missing file from one without a
 * marker, and then picks the system or the recipe reading by file name. Reading ends early at an
 * overlong value, at a count limit or after a line whose number is no recipe; what was read before
 * stays in the lists.
 */
#include "BackupFileValues.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"

#include <QFile>

namespace zcv {
namespace {

QString valueTooLong(const char* fileName)
{
    return QStringLiteral("%1 has a value longer than %2 characters")
        .arg(QLatin1String(fileName))
        .arg(BackupFileReader::MaxFieldLength);
}

// Text that the end of the file cuts off before a TAB or CR is not kept. Since systemValueLine
// puts a TAB after each value, a line of two values gives a third, empty field that carries the
// line end.
void readSystemFields(BackupFileReader& reader, BackupFileValues& values)
{
    QByteArray field;
    while (true) {
        const auto end = reader.readField(field);
        if (end == BackupFileReader::FieldEnd::EndOfFile) {
            return;
        }
        if (end == BackupFileReader::FieldEnd::TooLong) {
            values.stoppedBecause = valueTooLong(SystemFileName);
            return;
        }
        // The test comes before the append and after the check for the end of the file, so a file
        // with exactly MaxSystemFields fields passes and the next one stops the reading.
        if (values.systemFields.size() == BackupFileValues::MaxSystemFields) {
            values.stoppedBecause = QStringLiteral("%1 has more than %2 values")
                                        .arg(QLatin1String(SystemFileName))
                                        .arg(BackupFileValues::MaxSystemFields);
            return;
        }
        values.systemFields.append({field, end == BackupFileReader::FieldEnd::LineEnd});
    }
}

void readRecipeLines(BackupFileReader& reader, BackupFileValues& values)
{
    while (true) {
        // The 1 is for the recipe number in field 0.
        const BackupFileReader::Record record = reader.readRecord(1 + MaxRecipeValues);
        // The line with the overlong value is left out as a whole, including the fields before
        // that value.
        if (record.tooLong) {
            values.stoppedBecause = valueTooLong(RecipeFileName);
            return;
        }
        // A line without a recipe number (the end of the file after the last CR LF gives one)
        // writes nothing.
        if (!record.fields[0].isEmpty()) {
            if (values.recipeLines.size() == BackupFileValues::MaxRecipeLines) {
                values.stoppedBecause = QStringLiteral("%1 has more than %2 recipe lines")
                                            .arg(QLatin1String(RecipeFileName))
                                            .arg(BackupFileValues::MaxRecipeLines);
                return;
            }
            values.recipeLines.append(record.fields);
            // Set anew for each kept line, so it ends up describing the last one.
            values.lastLineUnended = record.endOfFile;
            // The line is already in the list at this point, so a line numbered 120 is kept as the
            // last one, although recipes() leaves it out.
            if (!recipeNumberOf(record.fields[0])) {
                return; // a restore ends at this line
            }
        }
        if (record.endOfFile) {
            return;
        }
    }
}

} // namespace

QList<int> BackupFileValues::recipes() const
{
    QList<int> numbers;
    for (const QList<QByteArray>& line : recipeLines) {
        if (const auto r = recipeNumberOf(line[0]); r && !numbers.contains(*r)) {
            numbers.append(*r);
        }
    }
    return numbers;
}

// Reading fills one of the two lists, depending on the file, so one sum serves both. Field 0 of a
// recipe line is its number and not a value: a line of 4 fields adds 3 steps.
qint64 BackupFileValues::restoreSteps() const
{
    qint64 steps = systemFields.size();
    for (const QList<QByteArray>& line : recipeLines) {
        steps += line.size() - 1;
    }
    return steps;
}

QString backupFileNotFound()
{
    return QStringLiteral("Backup File not found - please check directory");
}

std::optional<int> recipeNumberOf(const QByteArray& field)
{
    bool isNumber = false;
    const int r = field.toInt(&isNumber);
    // toInt clears isNumber for an empty field, for text such as "5x" and for a number too large
    // for an int, so these give no recipe number.
    return isNumber && r >= 1 && r <= MaxRecipeNumber ? std::optional<int>(r) : std::nullopt;
}

BackupFileValues readBackupFileValues(const QString& folder, const char* fileName,
                                      std::function<void()> beforeEachByte)
{
    BackupFileValues values;
    values.fileName = fileName;
    const QString path = backupFilePath(folder, fileName);
    BackupFileReader reader(path, std::move(beforeEachByte));
    values.found = QFile::exists(path) && reader.open();
    if (!values.found) {
        return values;
    }
    const auto newFormat = reader.readHeader();
    values.marked = newFormat.has_value();
    if (!newFormat) {
        return values;
    }
    values.newFormat = *newFormat;
    // The view compares the characters; comparing the two pointers would depend on where the name
    // is stored.
    if (QByteArrayView(fileName) == SystemFileName) {
        readSystemFields(reader, values);
    } else {
        readRecipeLines(reader, values);
    }
    return values;
}

} // namespace zcv
