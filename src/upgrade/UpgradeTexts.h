#pragma once

// The texts an upgrade run shows: the operator instructions and the status line's messages.
namespace zcv::upgradetext {

// One line each, ended by a CR alone; the empty lines stand apart in the box.
inline constexpr char OperatorInstructions[] =
    "Power down the Zelto-Control V, then re-apply power with the tick button pressed.\r"
    "The screen will display the message: 'Waiting for Host'\r"
    "The Zelto-Control V is now in upgrade mode.\r"
    "\r"
    "Upgrade will take 10 minutes.  Ensure supply power is stable.\r"
    "Switch off any PC power saving features including screen savers.\r"
    "\r"
    "Press OK to continue.";

inline constexpr char InvalidFilename[] = "Invalid Filename";
inline constexpr char NotRecognised[] = "ERROR: Binary file not recognised as valid";
inline constexpr char NotFound[] =
    "ERROR: Zelto-Control V not found...Check connection, re-power Zelto-Control V with tick "
    "pressed and try again.";
inline constexpr char FlashUnknown[] = "ERROR: Flash unknown";
inline constexpr char Erasing[] = "Erasing FLASH ...";
inline constexpr char EraseFailed[] = "ERROR: Flash erase fail";
inline constexpr char Erased[] = "FLASH Erased!";
inline constexpr char Programming[] = "Programming...please wait..."; // followed by "#0%"
inline constexpr char DownloadFailed[] = "ERROR: Flash download fail";
inline constexpr char Cancelled[] = "Upgrade Cancelled";
inline constexpr char Updating[] =
    "Updating FLASH ...\r\nThis may take several minutes...please wait...";
inline constexpr char UpdateFailed[] = "ERROR: Flash update fail";
inline constexpr char RebootFailed[] = "ERROR: Reboot failed - check function of unit";
inline constexpr char Completed[] = "Completed successfully";
// A raw network port passes bytes at the speed its device server is set to, and the flash part
// needs 19200 baud.
inline constexpr char FixedSpeedPort[] =
    "ERROR: Upgrade needs 19200 baud, which a raw TCP port cannot set. Connect through the "
    "device server's RFC 2217 port (rfc2217://HOST:PORT) and try again.";

} // namespace zcv::upgradetext
