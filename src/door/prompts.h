// The two standard pauses between screens, for ANSI and for plain callers.
#pragma once

namespace qz {

// " Press <ENTER> to Continue " and a wait for any key; the key is left in InputLine.
void PressEnter();
// The same offering E to stop; the caller tests InputLine, upper-cased, for "E".
void PressEnterOrExit();

}  // namespace qz
