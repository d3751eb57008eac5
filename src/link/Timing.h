#pragma once

#include <chrono>

// Every wait and deadline of the line protocols in one place, with the reason for each.
namespace zcv::timing {

using std::chrono::milliseconds;

// Time the controller gets to answer a line command before its reply is collected.
inline constexpr milliseconds CommandReplyWait{500};
// Presence check before a mix log download and each identification request after a flash
// update: the unit may be busy finishing a batch or still booting.
inline constexpr milliseconds PresenceReplyWait{2000};
// Pause between identification retries while the unit answers "?10", and the settling pauses
// before the mix log probe, before the download and after a restore run.
inline constexpr milliseconds SettlePause{1000};
// Window in which the controller streams its whole mix log after "*4".
inline constexpr milliseconds MixLogWindow{40000};
// Pause after a new backup folder is made, so that the folder list sees it.
inline constexpr milliseconds NewFolderPause{250};
// Flash packet replies: erase and record writes can take seconds; the flash type is instant.
inline constexpr milliseconds PacketReplyWait{5000};
inline constexpr milliseconds FlashTypeReplyWait{400};
// Pauses around the flash erase, for the operator to read the status line.
inline constexpr milliseconds FlashStepPause{500};
// How long a freshly flashed unit may take to come back with its new identification.
inline constexpr milliseconds RebootCheckBound{120000};

// Consecutive empty polls of the input count after which a reply counts as missing.
inline constexpr int EmptyPollLimit = 10000;
// Longest reply line taken; the controller's lines are a few dozen characters.
inline constexpr int MaxReplyLength = 4096;

} // namespace zcv::timing
