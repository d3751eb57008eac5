#pragma once

#include "link/CommandReply.h"
#include "link/Result.h"

#include <QString>

#include <optional>

namespace zcv {

// How a job ended: success with its text, or a failure of a kind with its text. Front ends
// decide from it what follows (the exit status of zcv, the next run of a restore, a hint);
// nothing reads the status line back. Made only by its two factories, so that a failure always
// has its kind.
class JobOutcome
{
public:
    static JobOutcome success(QString text) { return {std::move(text), std::nullopt}; }
    static JobOutcome failure(FailureKind kind, QString text) { return {std::move(text), kind}; }
    static JobOutcome failure(const Failure& f) { return failure(f.kind, f.text); }

    bool succeeded() const { return !kind_; }
    // The job's last text: its success, or why it failed (empty when it had nothing to say).
    const QString& text() const { return text_; }
    // The kind of failure that ended the job; nothing exactly when it succeeded.
    std::optional<FailureKind> kind() const { return kind_; }

private:
    JobOutcome(QString text, std::optional<FailureKind> kind) : text_(std::move(text)), kind_(kind)
    {}

    QString text_;
    std::optional<FailureKind> kind_;
};

// How a job ended, and what it found for the front end to show: a job that hands something
// out declares its JobResult beside itself. The value may be there after a failure too (the
// file that a download stopped in).
template <typename T> class JobResult
{
public:
    using Value = T;

    JobResult(JobOutcome outcome) : outcome_(std::move(outcome)) {}
    JobResult(JobOutcome outcome, T value) : outcome_(std::move(outcome)), value_(std::move(value))
    {}

    const JobOutcome& outcome() const { return outcome_; }
    bool succeeded() const { return outcome_.succeeded(); }
    const QString& text() const { return outcome_.text(); }
    std::optional<FailureKind> kind() const { return outcome_.kind(); }
    // Null when the job had nothing to hand out.
    const T* value() const { return value_ ? &*value_ : nullptr; }

private:
    JobOutcome outcome_;
    std::optional<T> value_;
};

// The failure kind of an exchange that brought no reply.
inline FailureKind failureOf(NoReply why)
{
    switch (why) {
    case NoReply::NoneAtAll:
        return FailureKind::NoAnswer;
    case NoReply::Stalled:
    case NoReply::Overlong:
        return FailureKind::BadReply;
    case NoReply::PortGone:
        return FailureKind::PortFailed;
    }
    return FailureKind::BadReply;
}

// "no-answer", "in-use", ...: the kind as a summary for monitoring names it.
QString failureKindName(FailureKind kind);

// What a front end adds after a job that ended so; empty after a success, and when the text
// says enough.
QString failureHint(const JobOutcome& outcome);

} // namespace zcv
