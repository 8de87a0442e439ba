// GetInput: the only way the door reads a key or a line. Between keys it keeps the time guards,
// refreshes the status line, watches the carrier and hands every local key to the sysop keys.
// Characters from either side are edited into one line (InputLine) and echoed on both screens.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "screen/display.h"

namespace qz {

// The code of the last KeyCode call.
inline i16 LastKeyCode = 0;
// 1: cursor keys end an input with "UP", "DOWN", "LEFT" or "RIGHT". The door keeps it 0.
inline i16 ArrowKeys = 0;
// 1: the next GetInput ends without a line break (and sets it back to 0).
inline i16 SkipNewline = 0;
// Seconds since midnight of the last key; the keyboard time-out counts from it.
inline i32 LastKeyTime = 0;

// Everything is off, 0, empty or black unless named.
struct InputOptions {
  i16 maxLen = 0;       // <= 0 accepts any length
  i32 timeoutSecs = 0;  // the absolute value counts; 0 waits for ever
  Color echoFg{};
  Color echoBg{};
  bool autoEnter = false;     // the input ends when it is full
  std::string_view prompt{};  // shown with colour mark-up before the input
  Color promptFg{};
  Color promptBg{};
  i16 promptRow = 0;  // 0 keeps the tracked row
  i16 promptCol = 0;  // 0 keeps the tracked column
  bool echo = false;  // shows what is typed
};

// Reads into InputLine. Results: the typed text; "-1" after the time-out; "UP"/"DOWN"/"LEFT"/
// "RIGHT" from a cursor key while ArrowKeys is 1; ESC when the sysop ends a chat.
void GetInput(const InputOptions& options);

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
