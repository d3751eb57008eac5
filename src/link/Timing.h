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
// While it streams, the log is read in blocks this far apart: about 100 characters at
// 9600 baud, far below the 1024 an input buffer holds, and one wake instead of 100.
inline constexpr milliseconds MixLogReadBlock{100};
// After a stopped mix log download the unit may stream on for the rest of its window: the
// next job starts once the line has been quiet this long (and at the latest once a whole
// window has passed), its characters thrown away.
inline constexpr milliseconds UnaskedInputQuiet{500};
// Pause after a new backup folder is made, so that the folder list sees it.
inline constexpr milliseconds NewFolderPause{250};
// Flash packet replies: erase and record writes can take seconds; the flash type is instant.
inline constexpr milliseconds PacketReplyWait{5000};
inline constexpr milliseconds FlashTypeReplyWait{400};
// Pauses around the flash erase, for the operator to read the status line.
inline constexpr milliseconds FlashStepPause{500};
// How long a freshly flashed unit may take to come back with its new identification.
inline constexpr milliseconds RebootCheckBound{120000};

// Fast transfer, which a backup, a restore or a compare may choose instead of the paced
// exchange: the reply is taken as soon as its CR arrives, and CommandReplyWait becomes the
// deadline for it to begin.
// Longest pause between two characters of a reply that has begun. At 9600 baud they follow
// each other about a millisecond apart, and a USB adapter may hold them back for its latency
// timer (16 ms by default); a longer pause is a stalled line, and the reply counts as missing.
inline constexpr milliseconds FastCharGapBound{100};
// Quiet time after each reply before the next command goes out, so that the controller has
// finished with the line it answered. After a system write, whose line ends in a second CR, the
// time the reply took to begin is added: a controller that answers that second CR does so about
// one reply time later, and its answer must arrive in the gap, to be cleared with the input
// before the next command, not taken as that command's reply.
inline constexpr milliseconds FastSettleGap{30};

// A serial line at a device server, reached over the network (rfc2217:// and tcp://).
// Connecting: a server on the site network or a VPN answers within a second or two; longer is a
// host that is down or out of reach. The probe of the port menu and "zcv ports" gives it less,
// so that a dead host does not hold up the start.
inline constexpr milliseconds NetworkConnectWait{5000};
inline constexpr milliseconds NetworkProbeConnectWait{1500};
// A server that takes a second client only to tell it that the line is in use closes at once
// after its text; a raw connection that is still up after this time is the line.
inline constexpr milliseconds NetworkGreetingWindow{250};
// Time the server gets to answer the option negotiation and each line-settings request: a few
// round trips over a slow VPN.
inline constexpr milliseconds ComPortAnswerWait{3000};
// A speed change waits until the bytes sent before it have left the server's line (10 bits a
// character at the old speed, as RFC 2217 has no drain), plus this margin for the network and
// the server's own buffers.
inline constexpr milliseconds NetworkDrainMargin{50};
// Deadlines that decide that a reply is missing (the fast exchange's start and its character
// gap, the flash packets) are this much longer on a network port: a VPN adds tens to hundreds
// of milliseconds each way, and a server gathers characters before it sends them on. The paced
// waits stay as they are: the controller's time to answer is the same.
inline constexpr milliseconds NetworkReplyMargin{300};
// A network port that is closed keeps its connection this long, so that reopening it at another
// speed (the upgrade's flash part and back) changes the settings on the same connection instead
// of connecting anew, which would lose what is still on its way.
inline constexpr milliseconds KeptConnectionLinger{2000};

// Consecutive empty polls of the input count after which a reply counts as missing.
inline constexpr int EmptyPollLimit = 10000;
// Longest reply line taken; the controller's lines are a few dozen characters.
inline constexpr int MaxReplyLength = 4096;

} // namespace zcv::timing
