#pragma once

#include "Mailbox.h"
#include "UnitRun.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace zcv {

// Several units' runs at once: at most a limit of them at a time; a unit whose attempt ended in
// a way worth another goes again once every other has ended, up to a number of retries; one
// Cancel stops the runs under way and starts no more. Lives on the thread that made it, which
// needs an event loop; the units' jobs run on their own line threads.
class RunGroup final : public QObject
{
    Q_OBJECT
public:
    struct Policy
    {
        int limit = 8;   // units at once
        int retries = 0; // further attempts of a unit
        std::function<bool(const JobOutcome&)> worthRetrying = [](const JobOutcome&) {
            return false;
        };
    };
    // Begins unit index's attempt: makes its run and starts a job on it, whose outcome goes to
    // ended (on this object's thread). A failure instead ends the attempt before it ran.
    using Attempt = std::function<Result<std::unique_ptr<UnitRun>>(
        int index, std::function<void(const JobOutcome&)> ended)>;

    RunGroup(int units, Policy policy, Attempt attempt);
    // Each running unit's session ends its job at once and waits for its thread.
    ~RunGroup() override;

    void start();
    // Every running unit stops as Cancel stops its job; units that wait do not start.
    void cancel();

    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }
    int attempts(int index) const { return attempts_.at(index); }
    // Units running, or whose run is still being put away.
    int busy() const { return int(runs_.size() + ending_.size()); }
    UnitRun* runOf(int index) const;

signals:
    // A unit's attempt has ended and its run is put away; final when it will not be tried again.
    void attemptEnded(int index, const zcv::JobOutcome& outcome, bool final);
    // A unit that was waiting (for its first attempt or a retry) when the group was cancelled.
    void leftWaiting(int index);
    // Every unit has ended for good.
    void finished();

private:
    void startNext();
    void begin(int index);
    void attemptDone(int index, const JobOutcome& outcome);
    void endAttempt(int index, const JobOutcome& outcome);
    void finishIfDone();

    Policy policy_;
    Attempt attempt_;
    QList<int> queue_;   // units waiting for their next attempt
    QList<int> retries_; // failed units to try again once the queue has run dry
    QList<int> attempts_;
    std::map<int, std::unique_ptr<UnitRun>> runs_;
    // Units whose attempt has ended, with their runs, which go before anything else starts.
    std::map<int, std::unique_ptr<UnitRun>> ending_;
    Mailbox mail_; // on this object's thread
    bool started_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
};

} // namespace zcv
