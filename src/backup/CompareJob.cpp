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

    std::optional<JobFailure> prepare() override { return std::nullopt; }
    void abandon() override {}

    std::optional<JobFailure> identified(const QByteArray& ident) override
    {
        mode_ = restoreModeFor(file_.newFormat, NewUnit(ident));
        if (mode_ == RestoreMode::Refusal) {
            // A restore would write nothing of this file into this unit.
            return JobFailure{FailureKind::WrongUnit, QStringLiteral("Please Upgrade ZC05 Unit")};
        }
        return expectFromFile();
    }

    std::optional<JobFailure> systemValues(const QList<QByteArray>& values) override
    {
        system = values;
        return std::nullopt;
    }

    std::optional<JobFailure> recipeValues(int recipe, const QList<QByteArray>& values) override
    {
        recipes.insert(recipe, values);
        return std::nullopt;
    }

    QList<QByteArray> system;
    QMap<int, QList<QByteArray>> recipes;
    QMap<int, QByteArray> fileSystem;
    QMap<int, QMap<int, QByteArray>> fileRecipes;

private:
    std::optional<JobFailure> expectFromFile()
    {
        if (recipeFile_) {
            QByteArray failed;
            const auto values = restoredRecipeValues(file_, mode_, &failed);
            if (!values) {
                return JobFailure{FailureKind::BadFile,
                                  QStringLiteral("Error - recipe %1 moisture gain or offset is no "
                                                 "number - Compare cancelled")
                                      .arg(QString::fromLatin1(failed))};
            }
            fileRecipes = *values;
            return std::nullopt;
        }
        const auto values = restoredSystemValues(file_, mode_);
        if (!values) {
            return JobFailure{
                FailureKind::BadFile,
                QStringLiteral(
                    "Error - system moisture gain or offset is no number - Compare cancelled")};
        }
        fileSystem = *values;
        return std::nullopt;
    }

    const BackupFileValues& file_;
    bool recipeFile_;
    RestoreMode mode_ = RestoreMode::Plain;
};

} // namespace

JobOutcome runCompare(JobContext& ctx, const CompareRequest& request)
{
    const TransferModeScope mode(ctx.link, request.mode);
    // The files first: a missing or damaged one ends the compare before the unit is asked.
    BackupFileValues systemFile;
    BackupFileValues recipeFile;
    if (!request.recipesOnly) {
        if (const auto why = readBackupFileValues(request.folder, SystemFileName, Compare,
                                                  systemFile, keepWindowAlive(ctx.clock()))) {
            return failWith(ctx, FailureKind::BadFile, *why);
        }
    }
    if (const auto why = readBackupFileValues(request.folder, RecipeFileName, Compare, recipeFile,
                                              keepWindowAlive(ctx.clock()))) {
        return failWith(ctx, FailureKind::BadFile, *why);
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
    Comparison comparison = compareSides(sides);
    const QString summary = differenceSummary(comparison.differences());
    return succeedWith(ctx, summary, std::move(comparison));
}

JobOutcome runVerifiedRestore(JobContext& ctx, const QString& folder, bool recipesOnly,
                              TransferMode mode, const std::function<void()>& beforeCompare)
{
    JobOutcome restored = runRestore(ctx, folder, recipesOnly, mode);
    if (!restored.succeeded) {
        return restored;
    }
    beforeCompare();
    CompareRequest request;
    request.folder = folder;
    request.recipesOnly = recipesOnly;
    request.fileRecipesOnly = true;
    request.mode = mode;
    JobOutcome compared = runCompare(ctx, request);
    std::optional<Comparison> comparison;
    if (const Comparison* c = compared.dataAs<Comparison>()) {
        comparison = *c;
    }
    compared.data = VerifiedRestore{std::move(restored), std::move(comparison)};
    return compared;
}

} // namespace zcv
