#pragma once

#include "BackupFileValues.h"
#include "RestoreWrites.h"

#include "app/JobOutcome.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace zcv {

// Why a restore writes no further value of a file: the writes before it are sent, then the run
// ends with its text.
struct Refusal
{
    enum Kind {
        UpgradeUnit, // a current-format file for an earlier unit
        Damaged,     // a value that must not be written, or a file that cannot be read on
    };
    Kind kind = Damaged;
    QString why; // Damaged: "recipe number 0 is not from 1 to 99"

    // "Please Upgrade ZC05 Unit", or "Error - <why> - <job> cancelled".
    QString text(const QString& job) const;
    // The text with its kind: a unit that cannot take the file, or a bad file.
    Failure failure(const QString& job) const;

    bool operator==(const Refusal&) const = default;
};

// One step of a restore, in the order the run takes them.
struct RestoreStep
{
    enum Kind {
        BeginStage, // text: the stage of the progress
        Announce,   // text on the status line; the progress dots run from here on
        Write,      // write into recipe (0: the system parameters)
        EndOfLine,  // a recipe line is sent: a failed write of it ends the run here
        EndOfField, // a system field is sent, a step of the progress: a failed write ends the run
        Finish,     // the end of the file: "Finished", then the settling pause
        Refuse,     // refusal ends the run
    };
    // What a failed write does.
    enum Check {
        Unchecked,   // nothing: its reply is not looked at
        RecipeValue, // the line's further values are not sent, its follow-ups are; a write that
                     // succeeds is a step of the progress
        SystemValue, // the dots stop, the error shows, a pause; the field's other writes still go
    };

    Kind kind = Write;
    QString text;
    int recipe = 0;
    ParameterWrite write;
    Check check = Unchecked;
    Refusal refusal;

    bool operator==(const RestoreStep&) const = default;
};

// Everything a restore does with one backup file, planned from the file's values and the
// unit's identification before the first write goes out. A value that must not be written
// stands at its place as a refusal, so the writes before it are sent as planned.
class RestorePlan
{
public:
    RestorePlan(const BackupFileValues& file, RestoreMode mode);

    const QList<RestoreStep>& steps() const { return steps_; }
    // The refusal that ends the plan, if one does.
    std::optional<Refusal> refusal() const;

    // The values the writes leave in the unit: by recipe (0: the system), by parameter, the last
    // write of each. Every recipe line planned has its recipe here, one without values too.
    QMap<int, QMap<int, QByteArray>> restoredValues() const { return restored_; }
    // The values the plan overwrites in the unit: by recipe (0: the system), the parameters it
    // writes, in ascending order.
    QMap<int, QList<int>> overwrites() const;

private:
    void planSystem(const BackupFileValues& file, RestoreMode mode);
    void planRecipes(const BackupFileValues& file, RestoreMode mode);
    void add(RestoreStep::Kind kind, const QString& text = {});
    void write(int recipe, const ParameterWrite& w, RestoreStep::Check check);
    void refuse(const Refusal& refusal);

    QList<RestoreStep> steps_;
    QMap<int, QMap<int, QByteArray>> restored_;
};

// Why any restore of the file would stop inside it, whatever the unit: a damaged file.
std::optional<Refusal> damageOf(const BackupFileValues& file);

} // namespace zcv
