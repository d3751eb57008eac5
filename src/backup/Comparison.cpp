/*
 * Lines up the values of two sides by recipe and parameter number and records where they differ.
 * compareSides first gives the unit's values, which arrive by position, their parameter numbers,
 * then compareValues pairs them with the file's. The remaining functions count the resulting
 * differences or turn them into text. Recipe key 0 means the system parameters on both sides, so a
 * real recipe must not use it.
 */
#include "Comparison.h"

#include "NumberText.h"
#include "ParameterTables.h"

#include <algorithm>

namespace zcv {
namespace {

// "Password": a secret, compared but never shown.
constexpr int PasswordParameter = 104;

// Keeps a missing value apart from one that is present but empty, which a plain value() lookup
// would both return as an empty array.
std::optional<QByteArray> valueOf(const QMap<int, QByteArray>& values, int parameter)
{
    const auto it = values.constFind(parameter);
    return it != values.cend() ? std::optional<QByteArray>(*it) : std::nullopt;
}

ComparedValue valuePair(int recipe, const QString& name, std::optional<QByteArray> file,
                        std::optional<QByteArray> unit)
{
    ComparedValue v;
    v.recipe = recipe;
    v.parameter = name;
    // A value missing on either side counts as a difference. This has to be worked out before the
    // moves below empty file and unit.
    v.differs = !(file && unit && sameValue(*file, *unit));
    v.file = std::move(file);
    v.unit = std::move(unit);
    return v;
}

QString sideText(const std::optional<QByteArray>& value)
{
    return value ? QString::fromLatin1(*value) : QStringLiteral("(none)");
}

} // namespace

int Comparison::differences() const
{
    return int(std::count_if(values.cbegin(), values.cend(),
                             [](const ComparedValue& v) { return v.differs; }));
}

bool sameValue(const QByteArray& a, const QByteArray& b)
{
    const auto x = readDecimal(QString::fromLatin1(a));
    const auto y = readDecimal(QString::fromLatin1(b));
    // The numbers are compared without tolerance. When just one side is a number, the texts
    // decide, so "0" and "" differ.
    if (x && y) {
        return *x == *y;
    }
    return a == b;
}

Comparison compareSides(const ComparedSides& sides)
{
    // The unit's values are in table order: numbered, they compare as the files' values do.
    const ParameterTables& t = parameterTables();
    // A copy, so that adding the system values under key 0 leaves the caller's sides untouched.
    QMap<int, QMap<int, QByteArray>> file = sides.fileRecipes;
    QMap<int, QMap<int, QByteArray>> unit;
    // The position gives the number: the value at index 3 belongs to FirstSystemParameter + 3. A
    // short answer leaves the last parameters missing, and values beyond the table are dropped.
    for (qsizetype i = 0; i < sides.unitSystem.size() && i < t.SystemParamCount; ++i) {
        unit[0].insert(ParameterTables::FirstSystemParameter + int(i), sides.unitSystem[i]);
    }
    for (auto it = sides.unitRecipes.cbegin(); it != sides.unitRecipes.cend(); ++it) {
        // The lookup creates the recipe even when its list is empty, so it still counts as held by
        // the unit.
        QMap<int, QByteArray>& recipe = unit[it.key()];
        for (qsizetype i = 0; i < it->size() && i < t.RecipeParamCount; ++i) {
            recipe.insert(t.RecipeParamNumbers[i], it->at(i));
        }
    }
    if (sides.fileSystem) {
        file.insert(0, *sides.fileSystem);
    }
    // Without file system values the unit's are ignored, rather than reported as missing from the
    // file.
    return compareValues(file, unit, sides.fileSystem.has_value());
}

Comparison compareValues(const QMap<int, QMap<int, QByteArray>>& file,
                         const QMap<int, QMap<int, QByteArray>>& unit, bool system)
{
    const ParameterTables& t = parameterTables();
    Comparison c;
    if (system) {
        const QMap<int, QByteArray> fileSystem = file.value(0);
        const QMap<int, QByteArray> unitSystem = unit.value(0);
        for (int i = 0; i < t.SystemParamCount; ++i) {
            const int p = ParameterTables::FirstSystemParameter + i;
            auto f = valueOf(fileSystem, p);
            auto u = valueOf(unitSystem, p);
            // A parameter that neither side holds gets no line; one that a single side holds is
            // kept and differs.
            if (!f && !u) {
                continue;
            }
            ComparedValue v = valuePair(0, t.SystemParamNames[i], std::move(f), std::move(u));
            // The texts built further down rely on this flag to keep the password's values out.
            v.secret = p == PasswordParameter;
            c.values.append(v);
        }
    }
    // Keys 1, 3 and 1, 2 join to 1, 3, 1, 2, sort to 1, 1, 2, 3 and end as 1, 2, 3. The sort must
    // come first because std::unique drops only adjacent repeats.
    QList<int> recipes = file.keys() + unit.keys();
    std::sort(recipes.begin(), recipes.end());
    recipes.erase(std::unique(recipes.begin(), recipes.end()), recipes.end());
    for (const int r : recipes) {
        // Key 0 is skipped even when the system was not compared, or it would show up as a recipe.
        if (r == 0) {
            continue;
        }
        const bool inFile = file.contains(r);
        const bool inUnit = unit.contains(r);
        if (inFile && inUnit) {
            for (int i = 0; i < t.RecipeParamCount; ++i) {
                auto f = valueOf(file[r], t.RecipeParamNumbers[i]);
                auto u = valueOf(unit[r], t.RecipeParamNumbers[i]);
                if (f || u) {
                    c.values.append(
                        valuePair(r, t.RecipeParamNames[i], std::move(f), std::move(u)));
                }
            }
            continue;
        }
        // A recipe on one side only is a single difference, however many parameters it has; its
        // name and values stay empty.
        ComparedValue v;
        v.kind = inFile ? ComparedValue::OnlyInFile : ComparedValue::OnlyInUnit;
        v.recipe = r;
        v.differs = true;
        c.values.append(v);
    }
    return c;
}

QStringList differenceLines(const Comparison& comparison, const SideNames& sides)
{
    QStringList lines;
    for (const ComparedValue& v : comparison.values) {
        if (!v.differs) {
            continue;
        }
        const QString where =
            v.recipe == 0 ? QStringLiteral("System") : QStringLiteral("Recipe %1").arg(v.recipe);
        switch (v.kind) {
        case ComparedValue::OnlyInFile:
            lines.append(where + QStringLiteral("  only in ") + sides.file);
            break;
        case ComparedValue::OnlyInUnit:
            lines.append(where + QStringLiteral("  only in ") + sides.unit);
            break;
        case ComparedValue::Value:
            // The values are filled in by one arg() call, so a "%1" inside a value is not taken
            // for a placeholder.
            lines.append(v.secret ? QStringLiteral("%1  %2  differs").arg(where, v.parameter)
                                  : QStringLiteral("%1  %2  %3: %4  %5: %6")
                                        .arg(where, v.parameter, sides.file, sideText(v.file),
                                             sides.unit, sideText(v.unit)));
            break;
        }
    }
    return lines;
}

QString differenceSummary(int differences)
{
    if (differences == 0) {
        return QStringLiteral("No differences");
    }
    return differences == 1 ? QStringLiteral("1 difference")
                            : QStringLiteral("%1 differences").arg(differences);
}

QByteArray shownValue(const ComparedValue& value, const std::optional<QByteArray>& side)
{
    if (value.kind != ComparedValue::Value) {
        return {};
    }
    // Tested before the missing case, so a password that one side lacks also shows as hidden.
    if (value.secret) {
        return "(hidden)";
    }
    return side ? *side : QByteArray("(none)");
}

} // namespace zcv
