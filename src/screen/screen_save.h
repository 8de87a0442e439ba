// Saving the local screen into v.screen.ScreenBuf, for the repaint after the shell and the chat.
#pragma once

namespace qz {

struct ScreenVisit;

// v.screen.ScreenBuf = the local console's 80 x 25 cells (blanks in light grey when there is none).
void SaveScreen(ScreenVisit& v);

}  // namespace qz
