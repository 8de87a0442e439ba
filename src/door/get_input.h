// GetInput: the only way the door reads a key or a line. Between keys it keeps the time guards,
// refreshes the status line, watches the carrier and hands every local key to the sysop keys.
// Characters from either side are edited into one line and echoed on both screens; the input
// answers with what ended it and the line.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "door/caller_key_decoder.h"
#include "screen/display.h"

namespace qz {

struct Visit;

// The input state of a visit. (Whether the last input was a lone CR is with the screen state,
// which NewLines reads it from.)
struct InputState {
  // The code of the last KeyCode call.
  i16 LastKeyCode = 0;
  // 1: cursor keys end an input with "UP", "DOWN", "LEFT" or "RIGHT". The door keeps it 0.
  i16 ArrowKeys = 0;
  // 1: the next GetInput ends without a line break (and sets it back to 0).
  i16 SkipNewline = 0;
  // Seconds since midnight of the last key of either side (or of the visit's start); the
  // keyboard time-out counts from it, across prompts.
  i32 LastKeyTime = 0;

  // What the input loop carries from one pass, and one GetInput, to the next.
  enum class EndRequest { None, Word, AtOnce };
  // A caller's byte that came in the same pass as a local key: it is taken in a later pass of
  // an input at the same depth or an outer one, never by a prompt the sysop's key opened.
  struct HeldByte {
    int byte;
    int depth;
  };
  EndRequest endRequest = EndRequest::None;  // set by a sysop key while GetInput runs
  std::string endText;                       // the result that request ends the input with
  std::deque<HeldByte> heldCallerBytes;
  // The caller's bytes made keys; a key sequence goes on from one input to the next.
  CallerKeyDecoder callerKeys;
  int inputDepth = 0;  // GetInput calls running (a chat runs its own in a sysop key)
  // The second (since midnight) of the input loop's last pass, which tells when a multiple of 30
  // (a status refresh) has come since; -1 before the first.
  i32 lastPassSecond = -1;
};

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
  // The prompt's name that qzlotto WHO shows from this input on; nullptr keeps the one shown.
  const char* promptName = nullptr;
};

// How an input ended, and its text.
struct InputResult {
  enum class Kind {
    Line,        // Enter, or full with autoEnter: the typed text
    TimedOut,    // the input's own time-out ran out; no text
    CursorWord,  // "UP", "DOWN", "LEFT" or "RIGHT" from a cursor key while ArrowKeys is 1
    Escape,      // the sysop ended the chat: ESC
    VisitEnded,  // the caller was gone before start-up: the row typed so far
  };
  Kind kind = Kind::Line;
  std::string text;

  bool timedOut() const { return kind == Kind::TimedOut; }
};

InputResult GetInput(Visit& v, const InputOptions& options);

// What the caller typed before a question is no answer to it: drops the caller's bytes that have
// come and not been taken. Called just before the question is shown, so that only a key that
// comes after it answers it. (A key sequence they began is still one key with the bytes that end
// it.)
void DropTypeAhead(Visit& v);

// For the sysop keys: the running GetInput ends with the cursor word `word` as a normal end (line
// break, wrapped lines joined), or at once with ESC (no line break, wrapped lines dropped).
void EndInputWithWord(Visit& v, const std::string& word);
void EndInputWithEscape(Visit& v);

// The first character's code in the low byte, the second's (0 when none) in the high byte: an
// extended local key (NUL + scan code) gives scan code x 256. Also stored in LastKeyCode.
i16 KeyCode(Visit& v, const std::string& key);

// Hours x 3600 + minutes x 60 + seconds of the visit's clock.
i32 SecondsNow(Visit& v);

}  // namespace qz
