#pragma once

#include "app/JobContext.h"
#include "app/JobOutcome.h"
#include "app/JobSteps.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace zcv {

// Which recipes a backup saves (the recipe selection's rule).
using RecipeChoice = std::function<bool(int recipe)>;

// Where the values read from the unit go: the backup writes them into its files, the compare
// keeps them. Each call may end the run with a failure.
class UnitReadSink
{
public:
    virtual ~UnitReadSink() = default;

    // Before the unit is asked anything.
    virtual Result<void> prepare() = 0;
    // The unit did not answer its identification as a run needs: nothing was taken.
    virtual void abandon() = 0;
    // The unit's identification reply, before its values.
    virtual Result<void> identified(const QByteArray& ident) = 0;
    // The system values read, also those read before a failed read.
    virtual Result<void> systemValues(const QList<QByteArray>& values) = 0;
    // One recipe read in full, up to the unit's "?12".
    virtual Result<void> recipeValues(int recipe, const QList<QByteArray>& values) = 0;
};

// The reads of a backup, counted as steps: the system parameters unless recipesOnly, then up
// to every parameter of each chosen recipe.
JobSteps plannedReads(JobEvents& events, bool recipesOnly, const RecipeChoice& chosen,
                      qint16 recipeLimit);

// The unit's identification reply when the caller has it already: the run sends no "*3" of its
// own and goes on from that reply.
using KnownIdent = std::optional<QByteArray>;

// The unit's system parameters: identifies the unit and reads the parameters 101 to 146 into
// the sink, writing "Parameter N" as it goes. job names the run in its failure texts ("Backup"
// gives "Error - parameter 120 - Backup cancelled"). Each read is a step of reads. What it read
// is the sink's; the failure that ended it is the caller's to report (reportRead).
Result<void> readSystemParameters(JobContext& ctx, UnitReadSink& sink, JobSteps& reads,
                                  const QString& job, const KnownIdent& known = std::nullopt);

// The unit's recipes: identifies the unit and reads the chosen recipes, up to recipeLimit, into
// the sink, writing "Recipe N" as it goes, with the status line's dots from its start until it
// ends.
Result<void> readRecipes(JobContext& ctx, UnitReadSink& sink, const RecipeChoice& chosen,
                         qint16 recipeLimit, JobSteps& reads, const QString& job,
                         const KnownIdent& known = std::nullopt);

// A read's last word, as the backup's runs end: "Finished", or the failure's text.
JobOutcome reportRead(JobContext& ctx, const Result<void>& read);

} // namespace zcv
