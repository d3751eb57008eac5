#pragma once

#include <QString>

namespace zcv {

// How far a long job is: a stage and a count of steps done out of a total. Where the job may
// end before the total (a backup of "All" ends at the first recipe the unit does not have),
// the total is an upper bound.
struct JobProgress
{
    JobProgress() = default;
    JobProgress(QString stageName, qint64 stepsDone, qint64 stepsTotal, bool upperBound = false,
                QString detailText = {})
        : stage(std::move(stageName)), done(stepsDone), total(stepsTotal),
          totalIsUpperBound(upperBound), detail(std::move(detailText))
    {}

    QString stage;
    qint64 done = 0;
    qint64 total = 0;
    bool totalIsUpperBound = false;
    QString detail; // shown beside the stage, such as the characters a download has brought

    bool operator==(const JobProgress&) const = default;
};

// What a running job tells its front end besides the status line. The window shows it in its
// controls, zcv on the terminal; a job does not know which, nor whether anyone listens. Every
// event is optional to handle.
class JobEvents
{
public:
    virtual ~JobEvents() = default;

    virtual void progress(const JobProgress&) {}
    // The status line's progress dots: on while a backup or restore run goes through its steps.
    virtual void progressDots(bool /*running*/) {}
    // The mix log download's file, once the controller has answered.
    virtual void logFileChosen(const QString& /*path*/) {}
    // The upgrade's flash part begins, with the image file and its version text. Cancel is
    // offered from here on until cancelWithdrawn().
    virtual void flashStarted(const QString& /*file*/, const QString& /*version*/) {}
    // From here on the flash part can no longer be cancelled.
    virtual void cancelWithdrawn() {}
    // The flash part is over, whatever its end.
    virtual void flashEnded() {}
};

// A job run that nobody watches.
class NoJobEvents final : public JobEvents
{
};

} // namespace zcv
