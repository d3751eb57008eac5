#pragma once

#include "Console.h"

#include "backup/Comparison.h"

namespace zcv::cli {

// The result of a compare on standard output: one line per difference, then "No differences"
// or "N differences".
inline void printComparison(Console& console, const Comparison& comparison)
{
    for (const QString& line : differenceLines(comparison)) {
        console.print(line);
    }
    console.print(differenceSummary(comparison.differences()));
}

} // namespace zcv::cli
