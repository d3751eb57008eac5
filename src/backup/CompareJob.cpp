#include "CompareJob.h"

#include "BackupFolderLock.h"
#include "Identification.h"
#include "RestoreRuns.h"

#include <algorithm>

namespace zcv {
namespace {

const QString Compare = QStringLiteral("Compare");

// Keeps what a run reads from the unit, and once the unit has identified itself, takes the
// values that a restore of the file leaves in it from the plan of that restore: the one a
// restore sent, or the one it would send to this unit.
class UnitValues final : public UnitReadSink
{
public:
    UnitValues(const BackupFileValues& file, const std::optional<RestorePlan>& sent)
        : file_(file), sent_(sent)
    {}

    Result<void> prepare() override { return {}; }
    void abandon() override {}

    Result<void> identified(const QByteArray& ident) override
    {
        const RestoreMode mode = restoreModeFor(file_.newFormat, NewUnit(ident));
        if (mode == RestoreMode::Refusal) {
            // A restore would write nothing of this file into this unit.
            return Refusal{Refusal::UpgradeUnit, {}}.failure(Compare);
        }
        const RestorePlan plan = sent_ ? *sent_ : RestorePlan(file_, mode);
        if (const auto refusal = plan.refusal()) {
            return refusal->failure(Compare);
        }
        fileValues = plan.restoredValues();
        return {};
    }

    Result<void> systemValues(const QList<QByteArray>& values) override
    {
        system = values;
        return {};
    }

    Result<void> recipeValues(int recipe, const QList<QByteArray>& values) override
    {
        recipes.insert(recipe, values);
        return {};
    }

    QList<QByteArray> system;
    QMap<int, QList<QByteArray>> recipes;
    // By recipe (0: the system), by parameter.
    QMap<int, QMap<int, QByteArray>> fileValues;

private:
    const BackupFileValues& file_;
    const std::optional<RestorePlan>& sent_;
};

// Whether the file can be compared, before the unit is asked anything.
Result<void> usable(const BackupFileValues& file)
{
    if (!file.found) {
        return Failure{FailureKind::BadFile, backupFileNotFound()};
    }
    if (const auto damage = damageOf(file)) {
        return damage->failure(Compare);
    }
    return {};
}

CompareResult compareWithFiles(JobContext& ctx, const CompareRequest& request,
                               const RestoreFiles& files)
{
    const TransferModeScope mode(ctx.link, request.mode);
    // A missing or damaged file ends the compare before the unit is asked.
    if (!request.recipesOnly) {
        if (const Result<void> system = usable(files.system); !system) {
            return failWith(ctx, system.failure());
        }
    }
    if (const Result<void> recipes = usable(files.recipes); !recipes) {
        return failWith(ctx, recipes.failure());
    }

    RecipeChoice chosen = request.chosen;
    qint16 recipeLimit = request.recipeLimit;
    if (request.fileRecipesOnly) {
        const QList<int> inFile = files.recipes.recipes();
        chosen = [inFile, outer = request.chosen](int r) { return inFile.contains(r) && outer(r); };
        recipeLimit = qint16(qMin<int>(
            recipeLimit, inFile.isEmpty() ? 0 : *std::max_element(inFile.cbegin(), inFile.cend())));
    }

    JobSteps reads = plannedReads(ctx.events, request.recipesOnly, chosen, recipeLimit);
    UnitValues system(files.system, files.systemPlan);
    UnitValues recipes(files.recipes, files.recipePlan);
    if (!request.recipesOnly) {
        const JobOutcome read = reportRead(ctx, readSystemParameters(ctx, system, reads, Compare));
        if (!read.succeeded()) {
            return read;
        }
    }
    const JobOutcome read =
        reportRead(ctx, readRecipes(ctx, recipes, chosen, recipeLimit, reads, Compare));
    if (!read.succeeded()) {
        return read;
    }

    ComparedSides sides;
    if (!request.recipesOnly) {
        sides.fileSystem = system.fileValues.value(0);
        sides.unitSystem = system.system;
    }
    for (auto it = recipes.fileValues.cbegin(); it != recipes.fileValues.cend(); ++it) {
        if (it.key() <= recipeLimit && chosen(it.key())) {
            sides.fileRecipes.insert(it.key(), it.value());
        }
    }
    sides.unitRecipes = recipes.recipes;
    Comparison comparison = compareSides(sides);
    const QString summary = differenceSummary(comparison.differences());
    return {succeedWith(ctx, summary), std::move(comparison)};
}

} // namespace

CompareResult runCompare(JobContext& ctx, const CompareRequest& request)
{
    if (const Result<void> settled = settleBackupFolder(request.folder, Compare); !settled) {
        return failWith(ctx, settled.failure());
    }
    const RestoreFiles files = readRestoreFiles(request.folder, request.recipesOnly, ctx.clock());
    return compareWithFiles(ctx, request, files);
}

VerifiedRestoreResult runVerifiedRestore(JobContext& ctx, const RestoreRequest& request,
                                         const std::function<void()>& beforeCompare)
{
    if (const Result<void> settled = settleBackupFolder(request.folder, QStringLiteral("Restore"));
        !settled) {
        return failWith(ctx, settled.failure());
    }
    // The files are read once: the compare expects what the restore's plans wrote.
    RestoreFiles files = readRestoreFiles(request.folder, request.recipesOnly, ctx.clock());
    JobOutcome restored = runRestore(ctx, request, files);
    if (!restored.succeeded()) {
        return restored;
    }
    beforeCompare();
    CompareRequest compare;
    compare.folder = request.folder;
    compare.recipesOnly = request.recipesOnly;
    compare.fileRecipesOnly = true;
    compare.mode = request.mode;
    const CompareResult compared = compareWithFiles(ctx, compare, files);
    std::optional<Comparison> comparison;
    if (const Comparison* c = compared.value()) {
        comparison = *c;
    }
    return {compared.outcome(), VerifiedRestore{std::move(restored), std::move(comparison)}};
}

} // namespace zcv
