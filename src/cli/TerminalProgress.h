#pragma once

#include "Console.h"

#include "app/JobEvents.h"
#include "app/ProgressEstimate.h"
#include "link/Clock.h"

#include <optional>

namespace zcv::cli {

// A job's progress as zcv's one progress line on standard error:
//   Recipes  [#######.............]  35%  up to 12:40 left
class TerminalProgress final : public JobEvents
{
public:
    TerminalProgress(Console& console, Clock& clock) : console_(console), clock_(clock) {}

    void progress(const JobProgress& progress) override;

private:
    Console& console_;
    Clock& clock_;
    std::optional<ProgressEstimate> estimate_; // from the job's first report on
};

// The progress line for what a front end shows.
QString terminalProgressLine(const ProgressView& view);

} // namespace zcv::cli
