#include "Comparison.h"

#include "NumberText.h"
#include "ParameterTables.h"

#include <algorithm>

namespace zcv {
namespace {

// "Password": a secret, compared but never shown.
constexpr int PasswordParameter = 104;

std::optional<QByteArray> valueAt(const QList<QByteArray>& values, int i)
{
    return i < values.size() ? std::optional<QByteArray>(values[i]) : std::nullopt;
}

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
    if (x && y) {
        return *x == *y;
    }
    return a == b;
}

Comparison compareSides(const ComparedSides& sides)
{
    const ParameterTables& t = parameterTables();
    Comparison c;
    if (sides.fileSystem) {
        for (int i = 0; i < t.SystemParamCount; ++i) {
            const int p = ParameterTables::FirstSystemParameter + i;
            auto file = valueOf(*sides.fileSystem, p);
            auto unit = valueAt(sides.unitSystem, i);
            if (!file && !unit) {
                continue;
            }
            ComparedValue v = valuePair(0, t.SystemParamNames[i], std::move(file), std::move(unit));
            v.secret = p == PasswordParameter;
            c.values.append(v);
        }
    }
    QList<int> recipes = sides.fileRecipes.keys() + sides.unitRecipes.keys();
    std::sort(recipes.begin(), recipes.end());
    recipes.erase(std::unique(recipes.begin(), recipes.end()), recipes.end());
    for (const int r : recipes) {
        const bool inFile = sides.fileRecipes.contains(r);
        const bool inUnit = sides.unitRecipes.contains(r);
        if (inFile && inUnit) {
            for (int i = 0; i < t.RecipeParamCount; ++i) {
                auto file = valueOf(sides.fileRecipes[r], t.RecipeParamNumbers[i]);
                auto unit = valueAt(sides.unitRecipes[r], i);
                if (file || unit) {
                    c.values.append(
                        valuePair(r, t.RecipeParamNames[i], std::move(file), std::move(unit)));
                }
            }
            continue;
        }
        ComparedValue v;
        v.kind = inFile ? ComparedValue::OnlyInFile : ComparedValue::OnlyInUnit;
        v.recipe = r;
        v.differs = true;
        c.values.append(v);
    }
    return c;
}

QStringList differenceLines(const Comparison& comparison)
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
            lines.append(where + QStringLiteral("  only in file"));
            break;
        case ComparedValue::OnlyInUnit:
            lines.append(where + QStringLiteral("  only in unit"));
            break;
        case ComparedValue::Value:
            lines.append(v.secret
                             ? QStringLiteral("%1  %2  differs").arg(where, v.parameter)
                             : QStringLiteral("%1  %2  file: %3  unit: %4")
                                   .arg(where, v.parameter, sideText(v.file), sideText(v.unit)));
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
    if (value.secret) {
        return "(hidden)";
    }
    return side ? *side : QByteArray("(none)");
}

} // namespace zcv
