#pragma once

#include "UnitState.h"

#include "backup/BackupRuns.h"

#include <QList>

namespace zcv::test {

// The recipe selection's "All", and a selection of the given recipes.
inline RecipeChoice all()
{
    return [](int) { return true; };
}

inline RecipeChoice only(QList<int> recipes)
{
    return [recipes](int r) { return recipes.contains(r); };
}

// An earlier unit whose gains and offsets convert to whole numbers (250 and 50 become 400 and
// -2000), which is all a unit takes.
inline zsim::UnitState earlierUnit(int recipes)
{
    zsim::UnitState s = zsim::UnitState::makeDefault(false, recipes);
    s.system[117] = "50";
    s.system[118] = "250";
    for (auto& recipe : s.recipes) {
        recipe[19] = "50";
        recipe[20] = "250";
    }
    return s;
}

} // namespace zcv::test
