/*
 * Drives units 0 to units - 1 by their outcomes: each ended attempt frees a place, queues its
 * retry or closes the unit, starts whatever now fits and checks whether the group is done. An
 * index sits in at most one of queue_, retries_, runs_ and ending_, and the last two together
 * count against the limit.
 */
#include "RunGroup.h"

namespace zcv {

RunGroup::RunGroup(int units, Policy policy, Attempt attempt)
    : policy_(std::move(policy)), attempt_(std::move(attempt))
{
    // With a limit of 0 nothing could start and finished would not come.
    policy_.limit = qMax(1, policy_.limit);
    for (int i = 0; i < units; ++i) {
        queue_.append(i);
        attempts_.append(0);
    }
}

RunGroup::~RunGroup()
{
    // mail_ is declared after both maps and so would be destroyed before them; emptying them here
    // ends the runs while it still exists.
    runs_.clear();
    ending_.clear();
}

UnitRun* RunGroup::runOf(int index) const
{
    const auto it = runs_.find(index);
    return it == runs_.end() ? nullptr : it->second.get();
}

void RunGroup::start()
{
    if (started_) {
        return;
    }
    started_ = true;
    startNext();
    finishIfDone();
}

void RunGroup::startNext()
{
    while (!cancelled_ && busy() < policy_.limit) {
        if (queue_.isEmpty()) {
            // A retry goes once every other unit has ended.
            if (busy() > 0 || retries_.isEmpty()) {
                return;
            }
            queue_ = std::exchange(retries_, {});
        }
        begin(queue_.takeFirst());
    }
}

void RunGroup::begin(int index)
{
    ++attempts_[index];
    Result<std::unique_ptr<UnitRun>> run =
        attempt_(index, [this, index](const JobOutcome& outcome) { attemptDone(index, outcome); });
    if (!run) {
        endAttempt(index, JobOutcome::failure(run.kind(), run.text()));
        return;
    }
    runs_.emplace(index, std::move(run).value());
}

void RunGroup::attemptDone(int index, const JobOutcome& outcome)
{
    const auto it = runs_.find(index);
    if (it == runs_.end()) {
        endAttempt(index, outcome); // ended as it began
        return;
    }
    // Not from inside the run's own call: the run goes once that has returned, and before
    // anything else starts, so that its port is closed before a retry opens the device.
    ending_.insert(runs_.extract(it));
    // Until this runs the unit still counts in busy(), so its place stays taken.
    mail_.post([this, index, outcome] {
        ending_.erase(index);
        endAttempt(index, outcome);
    });
}

void RunGroup::endAttempt(int index, const JobOutcome& outcome)
{
    // With retries 2, attempts 1 and 2 may go again and attempt 3 is final.
    const bool final = outcome.succeeded() || cancelled_ || !policy_.worthRetrying(outcome) ||
                       attempts_[index] > policy_.retries;
    if (!final) {
        retries_.append(index);
    }
    emit attemptEnded(index, outcome, final);
    startNext();
    finishIfDone();
}

void RunGroup::finishIfDone()
{
    // An attempt that fails in begin reaches this from inside startNext, and the outer caller then
    // arrives again; finished_ keeps the signal single.
    if (!started_ || finished_ || busy() > 0 ||
        (!cancelled_ && (!queue_.isEmpty() || !retries_.isEmpty()))) {
        return;
    }
    for (const int index : queue_ + retries_) {
        emit leftWaiting(index);
    }
    queue_.clear();
    retries_.clear();
    finished_ = true;
    emit finished();
}

void RunGroup::cancel()
{
    // Before start this only sets the flag; start then reports each unit as left waiting.
    cancelled_ = true;
    for (auto& [index, run] : runs_) {
        run->session().requestCancel();
    }
    finishIfDone();
}

} // namespace zcv
