/*
 * Builds a default unit state from computed values and converts a state to and from JSON. Both
 * directions go through toObject and fromObject, which use the parameter number as a decimal key
 * and keep each value as a JSON string, so that a value like "007" keeps its zeros. Loading fills
 * a fresh state and hands it over only when all of it was accepted.
 */
#include "UnitState.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zsim {
namespace {

// Recipe parameter numbers as the unit's menu lists them; 36 came with the current generation.
const QList<int> RecipeParametersEarlier{4,  5,  6,  7,  8,  13, 14, 15, 17, 19, 20, 23,
                                         24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
// Kept by every recipe but not offered in the menu: the copy of "Calc. %".
constexpr int HiddenCalcCopy = 37;

// The result depends on nothing but the two arguments, so default units of one generation start
// alike. Recipe 10, parameter 35 takes the default branch: (370 + 385) % 500 = 255.
QByteArray plausibleRecipeValue(int recipe, int parameter)
{
    switch (parameter) {
    case 19:
        return QByteArray::number(-2000 + recipe); // moisture offset
    case 20:
        return QByteArray::number(400 + recipe); // moisture gain
    case 23:
        return QByteArray::number(recipe % 3); // control method
    case 32:
        return QByteArray::number(recipe % 2); // pre-wet mode
    case 36:
        return "1"; // calibration type
    default:
        return QByteArray::number((recipe * 37 + parameter * 11) % 500);
    }
}

QJsonObject toObject(const QMap<int, QByteArray>& values)
{
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        o.insert(QString::number(it.key()), QString::fromLatin1(it.value()));
    }
    return o;
}

// Entries go into values as they are met, so after a false return the map may be partly filled. A
// value written as 5 instead of "5" fails; an empty object succeeds.
bool fromObject(const QJsonObject& o, QMap<int, QByteArray>& values)
{
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        bool ok = false;
        const int number = it.key().toInt(&ok);
        if (!ok || !it.value().isString()) {
            return false;
        }
        values.insert(number, it.value().toString().toLatin1());
    }
    return true;
}

} // namespace

QList<int> UnitState::recipeParameters() const
{
    QList<int> numbers = RecipeParametersEarlier;
    if (currentGeneration) {
        // 36 must stay at the end: Unit::read takes the last entry as the highest number when it
        // tells a gap from the end of the list.
        numbers.append(36);
    }
    return numbers;
}

UnitState UnitState::makeDefault(bool currentGeneration, int recipeCount)
{
    UnitState s;
    s.currentGeneration = currentGeneration;
    s.ident = currentGeneration ? CurrentIdent : EarlierIdent;
    // The count is clamped: 120 gives 99 recipes, a negative one gives none.
    for (int r = 1; r <= qBound(0, recipeCount, RecipeSlots); ++r) {
        QMap<int, QByteArray> recipe;
        for (const int p : s.recipeParameters()) {
            recipe.insert(p, plausibleRecipeValue(r, p));
        }
        // recipeParameters() leaves this number out, so the loop above has not set it. In recipe 1
        // it copies (37 + 275) % 500 = 312.
        recipe.insert(HiddenCalcCopy, recipe.value(25));
        s.recipes.append(recipe);
    }
    for (int p = 101; p <= s.lastSystemParameter(); ++p) {
        s.system.insert(p, QByteArray::number((p * 7) % 300));
    }
    // Has to follow the loop, which has just put 728 % 300 = 128 here.
    s.system[104] = "1234"; // password
    return s;
}

QByteArray UnitState::toJson() const
{
    QJsonObject recipesObject;
    for (int r = 1; r <= recipes.size(); ++r) {
        // Keys count from 1, so recipes[0] is stored as "1". QJsonObject sorts keys as text, "10"
        // before "2", which does no harm because fromJson looks each number up.
        recipesObject.insert(QString::number(r), toObject(recipes[r - 1]));
    }
    QJsonObject root;
    root.insert("generation", currentGeneration ? "current" : "earlier");
    root.insert("ident", QString::fromLatin1(ident));
    root.insert("recipes", recipesObject);
    root.insert("system", toObject(system));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool UnitState::fromJson(const QByteArray& json, UnitState& state, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Text that does not parse leaves a null document, which this test turns away too.
    if (!doc.isObject()) {
        *error = QStringLiteral("not a unit state: %1").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    UnitState s;
    // Only the exact text "earlier" selects the earlier generation; a missing entry counts as
    // current.
    s.currentGeneration = root.value("generation").toString("current") != "earlier";
    s.ident = root.value("ident").toString().toLatin1();
    const QJsonObject recipesObject = root.value("recipes").toObject();
    // Recipes 1..n must all be there: the unit keeps its recipes without gaps.
    for (int r = 1; recipesObject.contains(QString::number(r)); ++r) {
        QMap<int, QByteArray> recipe;
        if (r > RecipeSlots ||
            !fromObject(recipesObject.value(QString::number(r)).toObject(), recipe)) {
            *error = QStringLiteral("recipe %1 is not a map of parameter values").arg(r);
            return false;
        }
        s.recipes.append(recipe);
    }
    if (!fromObject(root.value("system").toObject(), s.system)) {
        *error = QStringLiteral("system is not a map of parameter values");
        return false;
    }
    // The single place where the caller's state changes, so a failed load leaves it as it was.
    state = s;
    return true;
}

} // namespace zsim
