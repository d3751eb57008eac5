/*
 * Creates the estimate from the first report after a reset, then feeds it each report and shows
 * its percentage.
 */
#include "JobProgressShown.h"

#include <QProgressBar>

namespace zcv::gui {

ProgressView JobProgressShown::show(QProgressBar& bar, const JobProgress& progress, qint64 atMs)
{
    if (!estimate_) {
        estimate_.emplace(atMs);
    }
    const ProgressView view = estimate_->update(progress, atMs);
    bar.setRange(0, 100);
    bar.setValue(view.percent);
    return view;
}

} // namespace zcv::gui
