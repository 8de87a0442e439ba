// The two standard pauses between screens, for ANSI and for plain callers.
#pragma once

namespace qz {

// " Press <ENTER> to Continue " and a wait for any key; the key is left in Screen.InputLine.
void PressEnter();
// The same offering E to stop; the caller tests Screen.InputLine, upper-cased, for "E".
void PressEnterOrExit();

}  // namespace qz
