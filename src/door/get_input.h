// GetInput: the only way the door reads a key or a line. Between keys it keeps the time guards,
// refreshes the status line, watches the carrier and hands every local key to the sysop keys.
// Characters from either side are edited into one line (InputLine) and echoed on both screens.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

// The code of the last KeyCode call.
inline i16 LastKeyCode = 0;
// 1: cursor keys end an input with "UP", "DOWN", "LEFT" or "RIGHT". The door keeps it 0.
inline i16 ArrowKeys = 0;
// 1: the next GetInput ends without a line break (and sets it back to 0).
inline i16 SkipNewline = 0;
// Seconds since midnight of the last key; the keyboard time-out counts from it.
inline i32 LastKeyTime = 0;

// Reads into InputLine. Results: the typed text; "-1" after `timeoutSecs` (absolute value; 0 =
// none); "UP"/"DOWN"/"LEFT"/"RIGHT" from a cursor key while ArrowKeys is 1; ESC when the sysop
// ends a chat. maxLen <= 0 accepts any length; autoEnter 1 ends the input when it is full;
// promptRow/promptCol 0 keep the cursor; echo 1 shows what is typed.
void GetInput(i16 maxLen, i32 timeoutSecs, i16 echoFg, i16 echoBg, i16 autoEnter,
              const std::string& prompt, i16 promptFg, i16 promptBg, i16 promptRow, i16 promptCol,
              i16 echo);

// For the sysop keys: the running GetInput ends with `word` as a normal end (line break, wrapped
// lines joined), or at once with `result` (no line break, wrapped lines dropped).
void EndInputWithWord(const std::string& word);
void EndInputAtOnce(const std::string& result);

// Forgets what the input loop carries from one pass to the next (a caller's byte held over, the
// status refresh of this second): for a fresh visit.
void ResetInputLoop();

// The first character's code in the low byte, the second's (0 when none) in the high byte: an
// extended local key (NUL + scan code) gives scan code x 256. Also stored in LastKeyCode.
i16 KeyCode(const std::string& key);

// Hours x 3600 + minutes x 60 + seconds of the clock.
i32 SecondsNow();

}  // namespace qz
