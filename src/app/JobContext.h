#pragma once

#include "JobHost.h"
#include "JobProgress.h"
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
    JobHost& host;
    RunState& run;
    JobProgress& progress;
    // The date and time that files are stamped with, and the user's regional formats.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };
    QLocale locale = QLocale::system();

    Clock& clock() const { return link.clock(); }
};

} // namespace zcv
