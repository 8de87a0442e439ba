// Saving the local screen into Screen.ScreenBuf, for the repaint after the shell and the chat.
#pragma once

namespace qz {

// Screen.ScreenBuf = the local console's 80 x 25 cells (blanks in light grey when there is none).
void SaveScreen();

}  // namespace qz
