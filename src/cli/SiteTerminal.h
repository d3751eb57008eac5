#pragma once

#include "Console.h"

#include "app/ProgressEstimate.h"
#include "site/SiteRun.h"

#include <map>

namespace zcv::cli {

// A site run on a terminal's standard error: a line per running unit, redrawn in place
//   Mixer 1    Recipes  [#######.............]  35%  about 0:40 left
// and below them a line that counts the units waiting and done. Nothing where standard error
// is no terminal, or with --quiet.
class SiteTerminal final
{
public:
    SiteTerminal(Console& console, const SiteRun& run);

    void started(int index, qint64 atMs);
    void progress(int index, const JobProgress& progress, qint64 atMs);
    void ended(int index, bool final);
    void clear() { console_.clearProgress(); }

private:
    void draw();

    Console& console_;
    const SiteRun& run_;
    std::map<int, ProgressEstimate> estimates_;
    std::map<int, QString> lines_;
    int done_ = 0;
    qsizetype nameWidth_ = 0;
};

} // namespace zcv::cli
