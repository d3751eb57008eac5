#pragma once

#include <QString>

namespace zcv {

// The program's version text: in the window title and in the mix log banner.
inline constexpr char AppVersionText[] = "KQ0917 V7.6";

// "Zelto-Control V Utility (" + version + ")"
QString mainWindowTitle();

// What the program learns at start-up and keeps for the whole run. What a job needs only while
// it runs stays inside the job.
struct RunState
{
    QString ConfigPath;        // config.ini beside the program
    bool DecimalComma = false; // the regional settings write 20.2 as "20,2"
};

} // namespace zcv
