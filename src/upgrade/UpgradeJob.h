#pragma once

#include "FirmwareImage.h"

#include "app/JobContext.h"

#include <QString>

namespace zcv {

// The upgrade's flash part begins, with the image file and its version text. Cancel is offered
// from here on until FlashCancelWithdrawn.
struct FlashStarted
{
    QString file;
    QString version;
};
// From here on the flash part can no longer be cancelled.
struct FlashCancelWithdrawn
{
};
// The flash part is over, whatever its end.
struct FlashEnded
{
};

// Upgrade pressed: the whole run. Asks for the image file and checks it, has the operator put
// the controller into upgrade mode, flashes it at 19200 baud and waits for it to come back
// with the image's version. Shows every outcome on the status line and leaves the port with
// its standing settings. Tells the front end when the flash part starts and ends, and when it
// can no longer be cancelled; the job stops after the record on its way once a Cancel is
// asked for, and sends no update then.
JobOutcome runUpgrade(JobContext& ctx);

// Erase, record writes, update and the identification check, for a controller that has
// answered in upgrade mode. Leaves the port at 9600 baud.
JobOutcome ProgramFlash(JobContext& ctx, const FirmwareImage& image);

// The status line after record `written` (0-based) of `count`: "Programming...please wait..."
// and the share of records before it, as a whole per cent (halves up).
QString programmingProgress(qsizetype written, qsizetype count);

} // namespace zcv
