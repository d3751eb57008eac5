#pragma once

#include "Console.h"

#include "app/JobEvents.h"
#include "app/ProgressEstimate.h"

#include <optional>

namespace zcv::cli {

// A job's progress as zcv's one progress line on standard error:
//   Recipes  [#######.............]  35%  up to 12:40 left
class TerminalProgress final
{
public:
    explicit TerminalProgress(Console& console) : console_(console) {}

    // atMs: when the job reported it, on the job's clock.
    void progress(const JobProgress& progress, qint64 atMs);

private:
    Console& console_;
    std::optional<ProgressEstimate> estimate_; // from the job's first report on
};

// The progress line for what a front end shows.
QString terminalProgressLine(const ProgressView& view);

} // namespace zcv::cli
