#pragma once

#include "JobEvents.h"

#include <QString>

#include <optional>

namespace zcv {

// What a front end shows of a job's progress at one moment.
struct ProgressView
{
    QString stage;
    QString detail;
    int percent = 0;
    qint64 elapsedMs = 0;
    std::optional<qint64> leftMs; // nothing until a step of the stage has been timed
    bool upTo = false;            // the time left is for the whole total, which is an upper bound

    bool operator==(const ProgressView&) const = default;
};

// Estimates the time left of a job from the time its steps have taken so far. Steps are timed
// per stage, since a stage may step at its own pace (flash records, then the reboot wait).
class ProgressEstimate
{
public:
    // The job started at startMs.
    explicit ProgressEstimate(qint64 startMs) : jobStart_(startMs) {}

    // Takes a report that arrived at nowMs and returns what to show.
    ProgressView update(const JobProgress& progress, qint64 nowMs);
    // What to show at nowMs from the last report, the elapsed time brought up to date.
    ProgressView view(qint64 nowMs) const;

private:
    qint64 jobStart_;
    JobProgress last_;
    QString stage_;
    qint64 stageStartMs_ = 0;
    qint64 stageStartDone_ = 0;
    qint64 lastStepMs_ = 0; // when the count last moved
};

// "0:07", "12:34", "1:02:03".
QString formatDuration(qint64 ms);

// "Recipes  42%  0:31 elapsed, about 1:10 left" (or "up to 1:10 left").
QString progressText(const ProgressView& view);

} // namespace zcv
