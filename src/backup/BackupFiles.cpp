/*
 * Builds the path of a backup file and the text lines the backup files are made of. Each line
 * function returns a complete line, CR LF included. Text is turned into Latin-1, one byte per
 * character, so that the byte count of the header line is also its column count.
 */
#include "BackupFiles.h"

#include "ParameterTables.h"

#include "app/Locale.h"

#include <QDir>

namespace zcv {

QString backupFilePath(const QString& folder, const char* fileName)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(fileName)));
}

namespace backupfile {
namespace {

constexpr int PrintZone = 14;

// Appends item at the start of the next print zone, as a comma-separated print list does.
void appendInNextZone(QByteArray& line, const QByteArray& item)
{
    // At least one blank is added. A line of 20 bytes gets 8 and the item starts at 28; a line of
    // 28 bytes gets a whole zone of 14 and the item starts at 42. identOfHeaderLine looks for that
    // blank.
    line.append(PrintZone - line.size() % PrintZone, ' ');
    line.append(item);
}

} // namespace

QByteArray headerLine(const QByteArray& ident, const QDateTime& when, const QLocale& locale)
{
    QByteArray line = ident;
    appendInNextZone(line, shortDateText(locale, when.date()).toLatin1());
    appendInNextZone(line, longTimeText(locale, when.time()).toLatin1());
    return line + LineEnd;
}

// count is not checked against the table, so the caller must keep it within the number of names
// there.
QByteArray recipeLabelLine(int count)
{
    const ParameterTables& t = parameterTables();
    QByteArray line = "Recipe No.\t";
    for (int i = 0; i < count; ++i) {
        line += t.RecipeParamNames[i].toLatin1() + '\t';
    }
    return line + LineEnd;
}

QByteArray systemLabelLine(int count)
{
    const ParameterTables& t = parameterTables();
    QByteArray line;
    for (int i = 0; i < count; ++i) {
        line += t.SystemParamNames[i].toLatin1() + '\t';
    }
    return line + LineEnd;
}

// The TAB stands before each value, so an empty list gives just the number and the line end.
QByteArray recipeValueLine(int recipe, const QList<QByteArray>& values)
{
    QByteArray line = QByteArray::number(recipe);
    for (const QByteArray& v : values) {
        line += '\t' + v;
    }
    return line + LineEnd;
}

QByteArray systemValueLine(const QList<QByteArray>& values)
{
    QByteArray line;
    for (const QByteArray& v : values) {
        line += v + '\t';
    }
    return line + LineEnd;
}

} // namespace backupfile
} // namespace zcv
