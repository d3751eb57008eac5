#pragma once

#include "app/JobContext.h"
#include "app/UserPrompts.h"

#include <QString>

namespace zcv {

// The status text of a download that captured the log; every other last text is a failure.
inline constexpr char MixLogCaptured[] = "Mix log captured - file closed";
// The status text of a download that the user stopped: the records that came are in the file.
inline constexpr char MixLogCancelled[] = "Mix log download cancelled - file closed";

// What the save dialog of the download offers: "ZeltoControlVMixLog" and "(*.txt)|*.txt".
FileChoice mixLogFileChoice();

// The download's file, in native separators, once the controller has answered: reported as an
// event then, and handed out as the result's value from then on, whatever the end.
struct MixLogFileChosen
{
    QString path;
};
using MixLogResult = JobResult<MixLogFileChosen>;

// Download pressed on the Mix Log page. Asks for the file, checks that the controller answers,
// appends a section holding every record that arrives within the log window, and reports on
// the status line.
MixLogResult downloadMixLog(JobContext& ctx);

} // namespace zcv
