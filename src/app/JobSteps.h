#pragma once

#include "JobEvents.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace zcv {

// Counts the steps of a job and reports them as its progress. The plan may shrink as the job
// learns that steps will not be needed, so that the count ends at its total.
class JobSteps
{
public:
    // The total the job will likely reach with the unit that gave this identification, when
    // something (an earlier backup of the same unit) tells; nothing when it cannot tell.
    using LikelyTotal = std::function<std::optional<qint64>(const QByteArray& identification)>;

    explicit JobSteps(JobEvents& events, qint64 planned = 0, bool upperBound = false)
        : events_(events), progress_{QString(), 0, planned, upperBound}
    {}

    void setLikelyTotal(LikelyTotal likely) { likely_ = std::move(likely); }
    // The unit has answered its identification: a likely total below an upper bound takes its
    // place, so that the time left reads as an estimate rather than as the longest it may take.
    void unitIdentified(const QByteArray& identification)
    {
        if (!likely_ || !progress_.totalIsUpperBound || upperBound_) {
            return;
        }
        const std::optional<qint64> likely = likely_(identification);
        if (!likely || *likely >= progress_.total) {
            return;
        }
        upperBound_ = progress_.total;
        progress_.total = qMax(*likely, progress_.done);
        progress_.totalIsUpperBound = false;
        report();
    }

    // A new stage; the count goes on.
    void beginStage(const QString& stage)
    {
        progress_.stage = stage;
        report();
    }
    void done(qint64 steps = 1)
    {
        progress_.done += steps;
        if (upperBound_ && progress_.done > progress_.total) {
            // The unit holds more than the likely total said: only the bound is known again.
            progress_.total = *upperBound_;
            progress_.totalIsUpperBound = true;
            upperBound_.reset();
        }
        progress_.total = qMax(progress_.total, progress_.done);
        report();
    }
    // Planned steps that will not be made.
    void skip(qint64 steps)
    {
        progress_.total = qMax(progress_.done, progress_.total - steps);
        if (upperBound_) {
            upperBound_ = qMax(progress_.done, *upperBound_ - steps);
        }
        report();
    }
    // Nothing more is planned: the job ends with the step just made.
    void finish()
    {
        progress_.total = progress_.done;
        progress_.totalIsUpperBound = false;
        upperBound_.reset();
        report();
    }

    const JobProgress& progress() const { return progress_; }

private:
    void report() { events_.report(progress_); }

    JobEvents& events_;
    JobProgress progress_;
    LikelyTotal likely_;
    std::optional<qint64> upperBound_; // while a likely total stands in for it
};

} // namespace zcv
