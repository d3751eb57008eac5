/*
 * Runs one edit on a backup folder as a fixed sequence: lock, read, edit in memory, save if
 * changed, print. Each step that fails prints its reason on standard error and returns before the
 * next, so nothing reaches the disk unless the edit was accepted. The two argument helpers turn
 * typed text into values for such edits and throw UsageError for text of the wrong form.
 */
#include "BackupEditCommand.h"

#include "ExitStatus.h"

#include "backup/BackupEditSave.h"

#include <QRegularExpression>

namespace zcv::cli {

int runBackupEdit(const QString& dir, CliEnvironment& env, const BackupEditing& edit)
{
    const QString job = QStringLiteral("Edit");
    // Held in a local until the function returns, so the lock covers everything from the read to
    // the save.
    const auto lock = lockFolderForEdit(dir, job);
    if (!lock) {
        env.console.error(QStringLiteral("zcv: %1").arg(lock.text()));
        return ExitJobFailed;
    }
    Result<EditableBackup> backup = EditableBackup::read(dir);
    if (!backup) {
        env.console.error(QStringLiteral("zcv: %1").arg(backup.text()));
        return ExitJobFailed;
    }
    const Result<QStringList> lines = edit(backup.value());
    if (!lines) {
        env.console.error(QStringLiteral("zcv: %1").arg(lines.text()));
        return lines.kind() == FailureKind::Usage ? ExitUsage : ExitJobFailed;
    }
    // An edit that leaves the backup as it was writes nothing, yet its lines are still printed and
    // the exit status is 0.
    if (backup->changed()) {
        const Result<void> saved =
            writeBackupEdit(*backup, dir, QDateTime::currentDateTime(), QLocale::system(), job);
        if (!saved) {
            env.console.error(QStringLiteral("zcv: %1").arg(saved.text()));
            return ExitJobFailed;
        }
    }
    // Comes after the save so that no line reports a change that did not reach the files.
    for (const QString& line : *lines) {
        env.console.print(line);
    }
    return ExitSuccess;
}

int recipeArgument(const QString& text, const QString& what)
{
    // Nine digits at most keep toInt in range: 999999999 is below the int maximum of 2147483647. A
    // sign passes, so "-3" is left to the edit's range check.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,9}$"));
    if (!whole.match(text).hasMatch()) {
        throw UsageError(QStringLiteral("%1 \"%2\": give a recipe number").arg(what, text));
    }
    return text.toInt();
}

QList<NamedValue> namedValueArguments(const QStringList& arguments)
{
    QList<NamedValue> values;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // Covers both a missing "=" (-1) and an empty name (0), as in "=62".
        if (equals <= 0) {
            throw UsageError(
                QStringLiteral("\"%1\": give NAME=VALUE, such as \"Moisture target=62\"")
                    .arg(argument));
        }
        // Splits at the first "=" only: "A=B=C" gives the name "A" and the value "B=C", and "A="
        // gives an empty value.
        values.append({argument.left(equals), argument.mid(equals + 1)});
    }
    return values;
}

} // namespace zcv::cli
