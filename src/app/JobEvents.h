#pragma once

#include <QString>

#include <any>
#include <concepts>
#include <type_traits>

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

// The status line's progress dots: on while a backup or restore run goes through its steps.
struct ProgressDots
{
    bool running = false;
};

// One thing a running job tells its front end besides the status line: a value of a type
// that the job declares beside itself (JobProgress, ProgressDots, the mix log's file, the
// upgrade's flash part). A front end looks for the types it shows and lets the others pass.
class JobEvent
{
public:
    JobEvent() = default;
    template <typename T>
    requires(!std::same_as<std::decay_t<T>, JobEvent>) explicit JobEvent(T value)
        : value_(std::move(value))
    {}

    // The event as T; null when it is of another type.
    template <typename T> const T* as() const { return std::any_cast<T>(&value_); }
    // When the job reported it, on the job's clock (-1 when nobody noted it): a front end that
    // hears it later reckons its estimates from this time.
    qint64 atMs() const { return atMs_; }
    JobEvent at(qint64 ms) const
    {
        JobEvent noted = *this;
        noted.atMs_ = ms;
        return noted;
    }

private:
    std::any value_;
    qint64 atMs_ = -1;
};

// Where a running job reports its events. The window shows them in its controls, zcv on the
// terminal; a job does not know which, nor whether anyone listens.
class JobEvents
{
public:
    virtual ~JobEvents() = default;

    virtual void handle(const JobEvent& event) = 0;

    template <typename T> void report(T value) { handle(JobEvent(std::move(value))); }
};

// A job run that nobody watches.
class NoJobEvents final : public JobEvents
{
public:
    void handle(const JobEvent&) override {}
};

} // namespace zcv
