#include "CompareJob.h"

#include "BackupFileReader.h"
#include "BackupFileValues.h"
#include "BackupFiles.h"
#include "Identification.h"
#include "RestoreRuns.h"

#include <algorithm>

namespace zcv {
namespace {

const QString Compare = QStringLiteral("Compare");

// Keeps what a run reads from the unit, and once the unit has identified itself, works out
// the values a restore of the file would leave in it.
class UnitValues final : public UnitReadSink
{
public:
    UnitValues(const BackupFileValues& file, bool recipeFile) : file_(file), recipeFile_(recipeFile)
    {}

    std::optional<QString> prepare() override { return std::nullopt; }
    void abandon() override {}

    std::optional<QString> identified(const QByteArray& ident) override
    {
        mode_ = restoreModeFor(file_.newFormat, NewUnit(ident));
        if (mode_ == RestoreMode::Refusal) {
            // A restore would write nothing of this file into this unit.
            return QStringLiteral("Please Upgrade ZC05 Unit");
        }
        return expectFromFile();
    }

    std::optional<QString> systemValues(const QList<QByteArray>& values) override
    {
        system = values;
        return std::nullopt;
    }

    std::optional<QString> recipeValues(int recipe, const QList<QByteArray>& values) override
    {
        recipes.insert(recipe, values);
        return std::nullopt;
    }

    QList<QByteArray> system;
    QMap<int, QList<QByteArray>> recipes;
    QMap<int, QByteArray> fileSystem;
    QMap<int, QMap<int, QByteArray>> fileRecipes;

private:
    std::optional<QString> expectFromFile()
    {
        if (recipeFile_) {
            QByteArray failed;
            const auto values = restoredRecipeValues(file_, mode_, &failed);
            if (!values) {
                return QStringLiteral("Error - recipe %1 moisture gain or offset is no number - "
                                      "Compare cancelled")
                    .arg(QString::fromLatin1(failed));
            }
            fileRecipes = *values;
            return std::nullopt;
        }
        const auto values = restoredSystemValues(file_, mode_);
        if (!values) {
            return QStringLiteral(
                "Error - system moisture gain or offset is no number - Compare cancelled");
        }
        fileSystem = *values;
        return std::nullopt;
    }

    const BackupFileValues& file_;
    bool recipeFile_;
    RestoreMode mode_ = RestoreMode::Plain;
};

} // namespace

JobOutcome runCompare(JobContext& ctx, const CompareRequest& request, Comparison& comparison)
{
    const TransferModeScope mode(ctx.link, request.mode);
    comparison = Comparison();
    // The files first: a missing or damaged one ends the compare before the unit is asked.
    BackupFileValues systemFile;
    BackupFileValues recipeFile;
    if (!request.recipesOnly) {
        if (const auto why = readBackupFileValues(request.folder, SystemFileName, Compare,
                                                  systemFile, keepWindowAlive(ctx.clock()))) {
            return failWith(ctx, *why);
        }
    }
    if (const auto why = readBackupFileValues(request.folder, RecipeFileName, Compare, recipeFile,
                                              keepWindowAlive(ctx.clock()))) {
        return failWith(ctx, *why);
    }

    RecipeChoice chosen = request.chosen;
    qint16 recipeLimit = request.recipeLimit;
    if (request.fileRecipesOnly) {
        const QList<int> inFile = recipeFile.recipes();
        chosen = [inFile, outer = request.chosen](int r) { return inFile.contains(r) && outer(r); };
        recipeLimit = qint16(qMin<int>(
            recipeLimit, inFile.isEmpty() ? 0 : *std::max_element(inFile.cbegin(), inFile.cend())));
    }

    JobSteps reads = plannedReads(ctx.events, request.recipesOnly, chosen, recipeLimit);
    UnitValues system(systemFile, false);
    UnitValues recipes(recipeFile, true);
    if (!request.recipesOnly) {
        const JobOutcome read = readSystemParameters(ctx, system, reads, Compare);
        if (!read.succeeded) {
            return read;
        }
    }
    const JobOutcome read = readRecipes(ctx, recipes, chosen, recipeLimit, reads, Compare);
    if (!read.succeeded) {
        return read;
    }

    ComparedSides sides;
    if (!request.recipesOnly) {
        sides.fileSystem = system.fileSystem;
        sides.unitSystem = system.system;
    }
    for (auto it = recipes.fileRecipes.cbegin(); it != recipes.fileRecipes.cend(); ++it) {
        if (it.key() <= recipeLimit && chosen(it.key())) {
            sides.fileRecipes.insert(it.key(), it.value());
        }
    }
    sides.unitRecipes = recipes.recipes;
    comparison = compareSides(sides);
    const int differences = comparison.differences();
    const QString summary = differenceSummary(differences);
    return differences == 0 ? succeedWith(ctx, summary) : failWith(ctx, summary);
}

JobOutcome runVerifiedRestore(JobContext& ctx, const QString& folder, bool recipesOnly,
                              TransferMode mode, Comparison& comparison,
                              const std::function<void()>& beforeCompare)
{
    comparison = Comparison();
    const JobOutcome restored = runRestore(ctx, folder, recipesOnly, mode);
    if (!restored.succeeded) {
        return restored;
    }
    beforeCompare();
    CompareRequest request;
    request.folder = folder;
    request.recipesOnly = recipesOnly;
    request.fileRecipesOnly = true;
    request.mode = mode;
    return runCompare(ctx, request, comparison);
}

} // namespace zcv
