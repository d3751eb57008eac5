#pragma once

#include "version/ProgramInfo.h" // AppVersionText

#include <QString>

namespace zcv {

// "Zelto-Control V Utility (" + version + ")"
QString mainWindowTitle();

// What the program learns at start-up and keeps for the whole run. What a job needs only while
// it runs stays inside the job.
struct RunState
{
    QString ConfigPath;        // the settings file: beside the program, or the user's own
    bool DecimalComma = false; // the regional settings write 20.2 as "20,2"
};

} // namespace zcv
