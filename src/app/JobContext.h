#pragma once

#include "JobEvents.h"
#include "JobOutcome.h"
#include "RunState.h"
#include "StatusLine.h"
#include "UserPrompts.h"

#include "link/SerialLink.h"

#include <QDateTime>
#include <QLocale>

#include <functional>

namespace zcv {

// Everything a job reaches the outside world through. The window and zcv build one each;
// tests build one from doubles and a virtual clock.
struct JobContext
{
    SerialLink& link;
    StatusLine& status;
    UserPrompts& prompts;
    JobEvents& events;
    const RunState& run;
    // Whether the user asked the running job to stop (the upgrade's Cancel). The front end
    // answers it for the job it runs.
    std::function<bool()> cancelRequested = [] { return false; };
    // The date and time that files are stamped with, and the user's regional formats.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };
    QLocale locale = QLocale::system();

    Clock& clock() const { return link.clock(); }
};

// A job's last word: the text on the status line, and the outcome that carries it.
inline JobOutcome succeedWith(JobContext& ctx, const QString& text)
{
    ctx.status.set(text);
    return JobOutcome::success(text);
}

inline JobOutcome failWith(JobContext& ctx, FailureKind kind, const QString& text)
{
    ctx.status.set(text);
    return JobOutcome::failure(kind, text);
}

inline JobOutcome failWith(JobContext& ctx, const Failure& failure)
{
    return failWith(ctx, failure.kind, failure.text);
}

} // namespace zcv
