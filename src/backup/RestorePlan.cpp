/*
 * Turns the values of one backup file into the full list of steps a restore will take, before any
 * of them is sent. The constructor picks the system or the recipe planner, which appends steps in
 * sending order and notes in restored_ what the writes leave behind. A refusal is itself a step,
 * the last one, so sendPlan still sends the writes planned before it. refusal() and overwrites()
 * then read the finished plan without touching the unit.
 */
#include "RestorePlan.h"

#include "BackupFiles.h"

namespace zcv {
namespace {

Refusal damaged(const QString& why)
{
    return {Refusal::Damaged, why};
}

} // namespace

QString Refusal::text(const QString& job) const
{
    if (kind == UpgradeUnit) {
        return QStringLiteral("Please Upgrade ZC05 Unit");
    }
    // Both arguments go in at once, so a "%2" inside why, which can quote text from the file, is
    // not replaced by the job.
    return QStringLiteral("Error - %1 - %2 cancelled").arg(why, job);
}

Failure Refusal::failure(const QString& job) const
{
    return {kind == UpgradeUnit ? FailureKind::WrongUnit : FailureKind::BadFile, text(job)};
}

RestorePlan::RestorePlan(const BackupFileValues& file, RestoreMode mode)
{
    if (!file.marked) {
        refuse(damaged(QStringLiteral("%1 has no @ marker").arg(QLatin1String(file.fileName))));
        return;
    }
    // The view compares characters; two plain char pointers would compare addresses.
    if (QByteArrayView(file.fileName) == SystemFileName) {
        planSystem(file, mode);
    } else {
        planRecipes(file, mode);
    }
}

void RestorePlan::planSystem(const BackupFileValues& file, RestoreMode mode)
{
    const bool convert = mode == RestoreMode::Conversion;
    // Checked before any step is added, so a bad gain or offset stops the file before its first
    // write; recipes are checked line by line instead.
    if (convert && systemCalibrationRefused(file.systemFields)) {
        refuse(damaged(QStringLiteral("system moisture gain or offset is no number")));
        return;
    }
    add(RestoreStep::Announce, QStringLiteral("Restoring system parameters"));
    add(RestoreStep::BeginStage, QStringLiteral("System parameters"));
    // Creates an empty entry, so the system appears in restoredValues() even when no field leads
    // to a write.
    restored_[0];
    SystemFieldWrites writes(convert);
    for (const SystemField& field : file.systemFields) {
        // Comes before writes.next, so the first field ends the plan with no write in it.
        if (mode == RestoreMode::Refusal) {
            refuse({Refusal::UpgradeUnit, {}});
            return;
        }
        for (const ParameterWrite& w : writes.next(field)) {
            write(0, w, RestoreStep::SystemValue);
        }
        add(RestoreStep::EndOfField);
    }
    if (file.stoppedBecause) {
        refuse(damaged(*file.stoppedBecause));
        return;
    }
    add(RestoreStep::Finish);
}

void RestorePlan::planRecipes(const BackupFileValues& file, RestoreMode mode)
{
    add(RestoreStep::BeginStage, QStringLiteral("Recipes"));
    for (qsizetype i = 0; i < file.recipeLines.size(); ++i) {
        const QList<QByteArray>& fields = file.recipeLines[i];
        // A last line without its CR is written after "Finished" shows, without its own text.
        const bool afterTheEnd = file.lastLineUnended && i == file.recipeLines.size() - 1;
        if (afterTheEnd) {
            add(RestoreStep::Finish);
        } else {
            add(RestoreStep::Announce,
                QStringLiteral("Restoring Recipe ") + QString::fromLatin1(fields[0]));
        }
        if (mode == RestoreMode::Refusal) {
            refuse({Refusal::UpgradeUnit, {}});
            return;
        }
        const auto recipe = recipeNumberOf(fields[0]);
        if (!recipe) {
            refuse(damaged(QStringLiteral("recipe number %1 is not from 1 to %2")
                               .arg(QString::fromLatin1(fields[0]))
                               .arg(MaxRecipeNumber)));
            return;
        }
        const auto writes = recipeWrites(fields, mode == RestoreMode::Conversion);
        if (!writes) {
            refuse(damaged(QStringLiteral("recipe %1 moisture gain or offset is no number")
                               .arg(QString::fromLatin1(fields[0]))));
            return;
        }
        restored_[*recipe];
        for (const ParameterWrite& w : writes->values) {
            write(*recipe, w, RestoreStep::RecipeValue);
        }
        for (const ParameterWrite& w : writes->followUps) {
            write(*recipe, w, RestoreStep::Unchecked);
        }
        // Stands after the follow-ups because sendPlan ends the run at this step when a value
        // failed, and the follow-ups must go out first.
        add(RestoreStep::EndOfLine);
    }
    if (file.stoppedBecause) {
        refuse(damaged(*file.stoppedBecause));
    } else if (!file.lastLineUnended) {
        // sendPlan takes its outcome from Finish, so a plan without a refusal needs one; an
        // unended last line has already added it above.
        add(RestoreStep::Finish);
    }
}

void RestorePlan::add(RestoreStep::Kind kind, const QString& text)
{
    RestoreStep step;
    step.kind = kind;
    step.text = text;
    steps_.append(step);
}

void RestorePlan::write(int recipe, const ParameterWrite& w, RestoreStep::Check check)
{
    RestoreStep step;
    step.kind = RestoreStep::Write;
    step.recipe = recipe;
    step.write = w;
    step.check = check;
    steps_.append(step);
    // A later write to the same parameter replaces the earlier one, so a recipe listed twice keeps
    // the last value of each parameter.
    restored_[recipe].insert(w.parameter, w.value);
}

void RestorePlan::refuse(const Refusal& refusal)
{
    RestoreStep step;
    step.kind = RestoreStep::Refuse;
    step.refusal = refusal;
    steps_.append(step);
}

std::optional<Refusal> RestorePlan::refusal() const
{
    // Looking at the last step is enough, as the planners add nothing after a refusal.
    if (!steps_.isEmpty() && steps_.last().kind == RestoreStep::Refuse) {
        return steps_.last().refusal;
    }
    return std::nullopt;
}

QMap<int, QList<int>> RestorePlan::overwrites() const
{
    QMap<int, QList<int>> written;
    for (auto it = restored_.cbegin(); it != restored_.cend(); ++it) {
        // Skips entries that were created without a write, such as a recipe line holding no
        // values.
        if (!it->isEmpty()) {
            written.insert(it.key(), it->keys());
        }
    }
    return written;
}

std::optional<Refusal> damageOf(const BackupFileValues& file)
{
    // The plain plan refuses nothing that depends on the unit.
    return RestorePlan(file, RestoreMode::Plain).refusal();
}

} // namespace zcv
