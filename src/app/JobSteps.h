#pragma once

#include "JobEvents.h"

namespace zcv {

// Counts the steps of a job and reports them as its progress. The plan may shrink as the job
// learns that steps will not be needed, so that the count ends at its total.
class JobSteps
{
public:
    explicit JobSteps(JobEvents& events, qint64 planned = 0, bool upperBound = false)
        : events_(events), progress_{QString(), 0, planned, upperBound}
    {}

    // A new stage; the count goes on.
    void beginStage(const QString& stage)
    {
        progress_.stage = stage;
        report();
    }
    void done(qint64 steps = 1)
    {
        progress_.done += steps;
        progress_.total = qMax(progress_.total, progress_.done);
        report();
    }
    // Planned steps that will not be made.
    void skip(qint64 steps)
    {
        progress_.total = qMax(progress_.done, progress_.total - steps);
        report();
    }
    // Nothing more is planned: the job ends with the step just made.
    void finish()
    {
        progress_.total = progress_.done;
        progress_.totalIsUpperBound = false;
        report();
    }

    const JobProgress& progress() const { return progress_; }

private:
    void report() { events_.progress(progress_); }

    JobEvents& events_;
    JobProgress progress_;
};

} // namespace zcv
