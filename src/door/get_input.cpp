#include "door/get_input.h"

#include <cstdlib>
#include <deque>

#include "door/framework_errors.h"
#include "door/input_editor.h"
#include "door/input_wait.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/hangup_signal.h"
#include "platform/platform.h"
#include "platform/scan_code.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

namespace qz {

namespace {

constexpr int kNoByte = -1;
constexpr char kBackspace = 8;
// What Linux terminals send for their Backspace key.
constexpr char kDelete = 127;
constexpr char kEnter = 13;

using EndRequest = InputState::EndRequest;
using platform::ScanCode;

struct CursorWord {
  int byte;
  const char* word;
};
// What a terminal sends after a NUL for the cursor keys.
constexpr CursorWord kCursorWords[] = {{platform::scanByte(ScanCode::Up), "UP"},
                                       {platform::scanByte(ScanCode::Down), "DOWN"},
                                       {platform::scanByte(ScanCode::Left), "LEFT"},
                                       {platform::scanByte(ScanCode::Right), "RIGHT"}};

const char* cursorWordFor(int byte) {
  for (const auto& entry : kCursorWords) {
    if (entry.byte == byte) return entry.word;
  }
  return nullptr;
}

void refreshStatusLineEvery30Seconds() {
  const i32 now = SecondsNow();
  if (now % kStatusRefreshSeconds != 0) {
    Input.statusRefreshed = false;
  } else if (!Input.statusRefreshed) {
    StatusLine();
    Input.statusRefreshed = true;
  }
}

int callerByte() {
  for (auto held = Input.heldCallerBytes.begin(); held != Input.heldCallerBytes.end(); ++held) {
    if (Input.inputDepth <= held->depth) {
      const int byte = held->byte;
      Input.heldCallerBytes.erase(held);
      return byte;
    }
  }
  platform::CallerLine* line = platform::current().line;
  return line != nullptr ? line->readByte() : kNoByte;
}

bool callerCarrierLost() {
  platform::CallerLine* line = platform::current().line;
  return line != nullptr && line->carrierLost();
}

std::string localKey() {
  platform::Console* console = localConsole();
  return console != nullptr ? console->nextKey() : std::string();
}

class InputLoop {
 public:
  explicit InputLoop(const InputOptions& options)
      : maxLen_(options.maxLen),
        timeoutSecs_(std::abs(options.timeoutSecs)),
        autoEnter_(options.autoEnter),
        editor_(Screen.CurCol, options.echoFg, options.echoBg, options.echo) {}

  // One pass; false when the input has ended. `idle` tells whether nothing came.
  bool pass(bool& idle);
  // The input's own time-out, the last step of a pass; false when it has run out.
  bool withinTimeout();
  // Whether the end needs the closing line break and the wrapped rows joined.
  bool endsNormally() const { return normalEnd_; }
  // A cursor word is the whole result, whatever rows were wrapped before it.
  bool endedByWord() const { return wordEnd_; }
  std::string joined() const { return editor_.joined(); }
  // Whole seconds until a pass has something to do that no input wakes it for.
  i32 secondsToNextDue() const { return qz::secondsToNextDue(dueTimesNow(start_, timeoutSecs_)); }

 private:
  bool full() const { return maxLen_ > 0 && editor_.length() >= static_cast<std::size_t>(maxLen_); }
  // Step 9: a character typed into the line; false when that ends the input.
  bool typed(char c);
  bool end(bool normal, bool word = false) {
    normalEnd_ = normal;
    wordEnd_ = word;
    return false;
  }

  i16 maxLen_;
  i32 timeoutSecs_;
  bool autoEnter_;
  i32 start_ = SecondsNow();
  InputEditor editor_;
  bool normalEnd_ = true;
  bool wordEnd_ = false;
};

bool InputLoop::typed(char c) {
  Screen.RawText = 1;
  if (full() && !autoEnter_) {
    Display("", {.fg = 15, .beep = true});  // the caller's terminal beeps
    return true;
  }
  editor_.type(c);
  return !(full() && autoEnter_);
}

bool InputLoop::pass(bool& idle) {
  CheckTime(Input.LastKeyTime, start_, timeoutSecs_);
  refreshStatusLineEvery30Seconds();
  int r = kNoByte;
  if (Caller.localMode != 1) {
    if (callerCarrierLost()) CarrierLost();
    r = callerByte();
  } else if (platform::hangupReceived()) {
    CarrierLost();  // the sysop's own terminal has gone
  }
  if (Timing.CarrierGone == 1) return end(false);
  const std::string l = localKey();
  if (r != kNoByte && !l.empty()) {
    Input.heldCallerBytes.push_back({r, Input.inputDepth});
    r = kNoByte;
  }
  idle = r == kNoByte && l.empty();
  // Any key of either side, typed into the line or not, is activity; a new prompt is not.
  if (!idle) Input.LastKeyTime = SecondsNow();

  if (Input.ArrowKeys == 1 && r != kNoByte) {
    if (const char* word = cursorWordFor(r)) {
      Screen.InputLine = word;
      return end(true, true);
    }
  }
  const int typedByte = l.empty() ? r : (l.size() == 1 ? static_cast<unsigned char>(l[0]) : 0);
  if (typedByte == kBackspace || typedByte == kDelete) {
    editor_.backspace();
  } else if (typedByte == kEnter) {
    return end(true);
  } else if (typedByte >= 32 && typedByte < kDelete) {
    if (!typed(static_cast<char>(typedByte))) return end(true);
  }

  if (!l.empty()) {
    SysopKey(KeyCode(l));
    if (Input.endRequest == EndRequest::Word) return end(true, true);
    if (Input.endRequest == EndRequest::AtOnce) return end(false);
  }
  return true;
}

bool InputLoop::withinTimeout() {
  if (timeoutSecs_ != 0 && secondsSince(start_, SecondsNow()) > timeoutSecs_) {
    Screen.InputLine = "-1";
    return end(false);
  }
  return true;
}

void getInput(const InputOptions& options) {
  if (localDisplayOn()) localConsole()->showCursor(true);
  Screen.InputLine.clear();
  Input.endRequest = EndRequest::None;
  InputLoop loop(options);
  struct Depth {
    Depth() { ++Input.inputDepth; }
    ~Depth() { --Input.inputDepth; }
  } depth;
  Display(options.prompt, {.fg = options.promptFg,
                           .bg = options.promptBg,
                           .row = options.promptRow,
                           .col = options.promptCol,
                           .markup = true});
  // The wait stands between a pass's keys and its time-out test, so an input whose own time-out
  // equals the keyboard time-out ends with its own result ("-1") before the keyboard time-out,
  // which the next pass would test first, can end the visit.
  for (bool idle = false; loop.pass(idle);) {
    if (idle) waitForInput(loop.secondsToNextDue());
    if (!loop.withinTimeout()) break;
  }
  Input.endRequest = EndRequest::None;
  if (!loop.endsNormally()) return;
  if (Input.SkipNewline == 1) {
    Input.SkipNewline = 0;
  } else {
    NewLines(1);
  }
  if (!loop.endedByWord()) Screen.InputLine = loop.joined();
}

}  // namespace

void GetInput(const InputOptions& options) {
  routeRuntimeErrors([&] { getInput(options); });
}

void EndInputWithWord(const std::string& word) {
  Screen.InputLine = word;
  Input.endRequest = EndRequest::Word;
}

void EndInputAtOnce(const std::string& result) {
  Screen.InputLine = result;
  Input.endRequest = EndRequest::AtOnce;
}

i16 KeyCode(const std::string& key) {
  const int low = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  const int high = key.size() < 2 ? 0 : static_cast<unsigned char>(key[1]);
  Input.LastKeyCode = static_cast<i16>(static_cast<std::uint16_t>(low | high << 8));
  return Input.LastKeyCode;
}

i32 SecondsNow() {
  return platform::secondsSinceMidnight(platform::current().clock->now());
}

}  // namespace qz
