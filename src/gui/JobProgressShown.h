#pragma once

#include "app/JobEvents.h"
#include "app/ProgressEstimate.h"

#include <optional>

class QProgressBar;

namespace zcv::gui {

// One job's progress on a bar: its per cent, as the estimate begun at the job's first report
// reckons it. The main window's progress bar and each row of the site window show it so.
class JobProgressShown
{
public:
    // The next report begins a new job's estimate.
    void reset() { estimate_.reset(); }
    // Shows the report on bar; the view, with the stage and times, for whatever else shows it.
    ProgressView show(QProgressBar& bar, const JobProgress& progress, qint64 atMs);

private:
    std::optional<ProgressEstimate> estimate_;
};

} // namespace zcv::gui
