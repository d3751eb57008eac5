#pragma once

#include "app/LineSession.h"
#include "app/UserPrompts.h"

namespace zcv::gui {

// The "Trace line to file..." entry: turning it on asks for the file and traces the line into it
// from then on; turning it off ends the trace. Returns whether the line is traced afterwards: a
// cancelled choice, a replacement the user declines or a file that cannot be written leave it
// untraced.
bool switchLineTrace(LineSession& line, UserPrompts& prompts, bool on);

} // namespace zcv::gui
