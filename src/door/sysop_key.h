// The sysop's keys at the local console: time and level, status help, toggles, shell, dump,
// display off and on, and chat.
#pragma once

#include "caller/caller_record.h"

namespace qz {

// 1 while the sysop chat runs.
inline i16 ChatActive = 0;

// Acts on the code (KeyCode) of a local key. Keys without an entry do nothing.
void SysopKey(i16 code);

// Repaints both screens from ScreenBuf (after the shell and the chat).
void RedrawRemote();

}  // namespace qz
