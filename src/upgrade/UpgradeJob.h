#pragma once

#include "FirmwareImage.h"
#include "UpgradePage.h"

#include "app/JobContext.h"

#include <QString>

namespace zcv {

// Upgrade pressed: the whole run. Asks for the image file and checks it, has the operator put
// the controller into upgrade mode, flashes it at 19200 baud and waits for it to come back
// with the image's version. Shows every outcome on the status line and leaves the port with
// its standing settings. The page's tabs 0 and 2 are off while the flash part runs.
void runUpgrade(JobContext& ctx, UpgradePage& page);

// Cancel pressed: the run stops after the record on its way and sends no update.
inline void cancelUpgrade(RunState& run)
{
    run.CancelRequested = true;
}

// Erase, record writes, update and the identification check, for a controller that has
// answered in upgrade mode. Leaves the port at 9600 baud and Cancel hidden.
void ProgramFlash(JobContext& ctx, UpgradePage& page, const FirmwareImage& image);

// The status line after record `written` (0-based) of `count`: "Programming...please wait..."
// and the share of records before it, as a whole per cent (halves up).
QString programmingProgress(qsizetype written, qsizetype count);

} // namespace zcv
