#pragma once

#include "link/CommandReply.h"
#include "link/Result.h"

#include <QString>

#include <any>
#include <optional>

namespace zcv {

// How a job ended: success with its text, possibly with what it found (the compare's values),
// or a failure of a kind with its text. Front ends decide from it what follows (the exit status
// of zcv, the next run of a restore, a hint); nothing reads the status line back. Made only by
// its two factories, so that a failure always has its kind.
class JobOutcome
{
public:
    static JobOutcome success(QString text, std::any data = {})
    {
        return {std::move(text), std::nullopt, std::move(data)};
    }
    static JobOutcome failure(FailureKind kind, QString text, std::any data = {})
    {
        return {std::move(text), kind, std::move(data)};
    }
    static JobOutcome failure(const Failure& f) { return failure(f.kind, f.text); }

    bool succeeded() const { return !kind_; }
    // The job's last text: its success, or why it failed (empty when it had nothing to say).
    const QString& text() const { return text_; }
    // The kind of failure that ended the job; nothing exactly when it succeeded.
    std::optional<FailureKind> kind() const { return kind_; }

    // What the job found, for the front end to show; a job documents the type it hands out.
    const std::any& data() const { return data_; }
    // The data as the job's type; null when it handed out none of that type.
    template <typename T> const T* dataAs() const { return std::any_cast<T>(&data_); }
    // The same end, handing out data in place of what it had.
    JobOutcome withData(std::any data) const { return {text_, kind_, std::move(data)}; }

private:
    JobOutcome(QString text, std::optional<FailureKind> kind, std::any data)
        : text_(std::move(text)), kind_(kind), data_(std::move(data))
    {}

    QString text_;
    std::optional<FailureKind> kind_;
    std::any data_;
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

// What a front end adds after a job that ended so; empty after a success, and when the text
// says enough.
QString failureHint(const JobOutcome& outcome);

} // namespace zcv
