#pragma once

#include "JobHost.h"
#include "JobProgress.h"
#include "RunState.h"
#include "StatusLine.h"
#include "UserPrompts.h"

#include "link/SerialLink.h"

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

    Clock& clock() const { return link.clock(); }
};

} // namespace zcv
