/*
 * Turns typed name and value pairs into changes of an EditableBackup and into one line of text per
 * change. A name is resolved to a column of the file's own label line, first as a label and then
 * as a parameter number. The setters work through the pairs in order and stop at the first
 * refusal; they do not take back the pairs set before it.
 */
#include "BackupEdits.h"

#include "BackupFiles.h"

#include <QRegularExpression>

namespace zcv {
namespace {

// The column whose parameter number is number, among the first count.
std::optional<int> columnOfNumber(int count, int number, int (*parameterOf)(int))
{
    // parameterOf leads from column to number, so the way back is a search. A number whose column
    // lies beyond count is not found, even if the parameter exists in other files.
    for (int column = 0; column < count; ++column) {
        if (parameterOf(column) == number) {
            return column;
        }
    }
    return std::nullopt;
}

// Labels are tried before numbers, so a label made of digits wins over the parameter of that
// number. Of two equal labels the first column is taken. " moisture TARGET" finds "Moisture
// target".
Result<int> columnNamed(const QStringList& names, const QString& name, int (*parameterOf)(int),
                        const char* fileName)
{
    const QString wanted = name.trimmed();
    for (int column = 0; column < names.size(); ++column) {
        if (names[column].trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    // Digits alone make a number. "-3" or "3a" is treated as a name and refused with the text for
    // unknown names.
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (number.match(wanted).hasMatch()) {
        if (const auto column = columnOfNumber(int(names.size()), wanted.toInt(), parameterOf)) {
            return *column;
        }
        return Failure{
            FailureKind::Usage,
            QStringLiteral("%1 holds no parameter %2").arg(QLatin1String(fileName), wanted)};
    }
    return Failure{
        FailureKind::Usage,
        QStringLiteral("%1 has no value named \"%2\"").arg(QLatin1String(fileName), wanted)};
}

Failure missingFile(const char* fileName)
{
    return {FailureKind::BadFile,
            QStringLiteral("the backup holds no %1").arg(QLatin1String(fileName))};
}

QString changeLine(const QString& where, const ValueChange& change)
{
    // The secret case comes first so that neither the old nor the new value gets into the text,
    // whether it changed or not.
    if (change.secret) {
        return QStringLiteral("%1: %2").arg(where, change.changed() ? QStringLiteral("changed")
                                                                    : QStringLiteral("unchanged"));
    }
    if (!change.changed()) {
        return QStringLiteral("%1: %2 (unchanged)").arg(where, QString::fromLatin1(change.after));
    }
    return QStringLiteral("%1: %2 -> %3")
        .arg(where, QString::fromLatin1(change.before), QString::fromLatin1(change.after));
}

} // namespace

Result<int> recipeColumnNamed(const EditableBackup& backup, const QString& name)
{
    // A backup without the file is reported as BadFile before the name is looked at, since no
    // other spelling of the name would help.
    if (!backup.hasRecipes()) {
        return missingFile(RecipeFileName);
    }
    return columnNamed(backup.recipeHead().names, name, &EditableBackup::recipeParameterOf,
                       RecipeFileName);
}

Result<int> systemColumnNamed(const EditableBackup& backup, const QString& name)
{
    if (!backup.hasSystem()) {
        return missingFile(SystemFileName);
    }
    return columnNamed(backup.systemHead().names, name, &EditableBackup::systemParameterOf,
                       SystemFileName);
}

Result<QStringList> setRecipeValues(EditableBackup& backup, int recipe,
                                    const QList<NamedValue>& values)
{
    QStringList lines;
    for (const NamedValue& v : values) {
        const Result<int> column = recipeColumnNamed(backup, v.name);
        if (!column) {
            return column.failure();
        }
        const Result<ValueChange> change = backup.setRecipeValue(recipe, *column, v.value);
        if (!change) {
            return change.failure();
        }
        // The line shows the label from the file, not what was typed, so a parameter given by its
        // number is still told by name.
        lines << changeLine(
            QStringLiteral("recipe %1 %2").arg(recipe).arg(backup.recipeHead().names[*column]),
            *change);
    }
    return lines;
}

Result<QStringList> setSystemValues(EditableBackup& backup, const QList<NamedValue>& values)
{
    QStringList lines;
    for (const NamedValue& v : values) {
        const Result<int> column = systemColumnNamed(backup, v.name);
        if (!column) {
            return column.failure();
        }
        const Result<ValueChange> change = backup.setSystemValue(*column, v.value);
        if (!change) {
            return change.failure();
        }
        // There is one set of system values, so the line carries no number, unlike that of a
        // recipe.
        lines << changeLine(QStringLiteral("system %1").arg(backup.systemHead().names[*column]),
                            *change);
    }
    return lines;
}

QString recipeCopiedLine(int from, int to)
{
    return QStringLiteral("recipe %1: copied from recipe %2").arg(to).arg(from);
}

QString recipeDeletedLine(int recipe)
{
    return QStringLiteral("recipe %1: deleted").arg(recipe);
}

} // namespace zcv
