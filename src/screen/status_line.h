// The sysop's status line on rows 24 and 25 of the local console, and the function-key help that
// the Home key swaps in for it.
#pragma once

namespace qz {

struct ScreenVisit;

// Recomputes the time counters, then (when the local display is on) repaints the status rows
// and clears v.screen.HelpShown.
void StatusLine(ScreenVisit& v);

// Swaps between the function-key help and the status display.
void StatusHelp(ScreenVisit& v);

}  // namespace qz
