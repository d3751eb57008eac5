#pragma once

#include "version/ProgramInfo.h" // AppVersionText

#include <QByteArray>
#include <QString>

namespace zcv {

// "Zelto-Control V Utility (" + version + ")"
QString mainWindowTitle();

// State that lives for the whole run and that several jobs share.
struct RunState
{
    QString ConfigPath;           // config.ini beside the program
    bool DecimalComma = false;    // the regional settings write 20.2 as "20,2"
    bool CancelRequested = false; // the upgrade's Cancel button was pressed
    bool TransferAborted = false; // a backup or restore step failed
    qint16 RecipeLimit = 99;      // highest recipe number a backup asks for
    QByteArray FirmwareVersion;   // version text of the last firmware image
    qint16 PacketStatus = 0;      // outcome of the last packet receive
};

} // namespace zcv
