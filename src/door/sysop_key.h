// The sysop's keys at the local console: time and level, status help, toggles, shell, dump,
// display off and on, and chat.
#pragma once

#include "caller/caller_record.h"
#include "door/door_state.h"

namespace qz {

struct Visit;

// Acts on the code (KeyCode) of a local key. Keys without an entry do nothing.
void SysopKey(Visit& v, i16 code);

// Repaints both screens from v.screen.ScreenBuf (after the shell and the chat).
void RedrawRemote(Visit& v);

}  // namespace qz
