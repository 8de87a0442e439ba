#include "door/get_input.h"

#include <cstdlib>
#include <deque>

#include "door/framework_errors.h"
#include "door/input_editor.h"
#include "door/input_wait.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/hangup_signal.h"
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

struct CursorWord {
  int byte;
  const char* word;
};
// What a terminal sends after a NUL for the cursor keys.
constexpr CursorWord kCursorWords[] = {{'H', "UP"}, {'P', "DOWN"}, {'K', "LEFT"}, {'M', "RIGHT"}};

const char* cursorWordFor(int byte) {
  for (const auto& entry : kCursorWords) {
    if (entry.byte == byte) return entry.word;
  }
  return nullptr;
}

void refreshStatusLineEvery30Seconds(Visit& v) {
  const i32 now = SecondsNow(v);
  if (now % kStatusRefreshSeconds != 0) {
    v.input.statusRefreshed = false;
  } else if (!v.input.statusRefreshed) {
    StatusLine(v);
    v.input.statusRefreshed = true;
  }
}

int callerByte(Visit& v) {
  for (auto held = v.input.heldCallerBytes.begin(); held != v.input.heldCallerBytes.end(); ++held) {
    if (v.input.inputDepth <= held->depth) {
      const int byte = held->byte;
      v.input.heldCallerBytes.erase(held);
      return byte;
    }
  }
  platform::CallerLine* line = v.machine.line.get();
  return line != nullptr ? line->readByte() : kNoByte;
}

bool callerCarrierLost(Visit& v) {
  platform::CallerLine* line = v.machine.line.get();
  return line != nullptr && line->carrierLost();
}

std::string localKey(Visit& v) {
  platform::Console* console = localConsole(v);
  return console != nullptr ? console->nextKey() : std::string();
}

class InputLoop {
 public:
  InputLoop(Visit& v, const InputOptions& options)
      : v_(v),
        maxLen_(options.maxLen),
        timeoutSecs_(std::abs(options.timeoutSecs)),
        autoEnter_(options.autoEnter),
        editor_(v, v.screen.CurCol, options.echoFg, options.echoBg, options.echo) {}

  // One pass; false when the input has ended. `idle` tells whether nothing came.
  bool pass(bool& idle);
  // The input's own time-out, the last step of a pass; false when it has run out.
  bool withinTimeout();
  // Whether the end needs the closing line break and the wrapped rows joined.
  bool endsNormally() const { return normalEnd_; }
  // What the input answers; a line's text is the whole input, wrapped rows joined.
  InputResult result() const {
    return result_.kind == InputResult::Kind::Line ? InputResult{result_.kind, editor_.joined()}
                                                   : result_;
  }
  // Whole seconds until a pass has something to do that no input wakes it for.
  i32 secondsToNextDue() const {
    return qz::secondsToNextDue(dueTimesNow(v_, start_, timeoutSecs_));
  }

 private:
  bool full() const { return maxLen_ > 0 && editor_.length() >= static_cast<std::size_t>(maxLen_); }
  // Step 9: a character typed into the line; false when that ends the input.
  bool typed(char c);
  bool end(bool normal, InputResult result = {}) {
    normalEnd_ = normal;
    result_ = std::move(result);
    return false;
  }

  Visit& v_;
  i16 maxLen_;
  i32 timeoutSecs_;
  bool autoEnter_;
  i32 start_ = SecondsNow(v_);
  InputEditor editor_;
  bool normalEnd_ = true;
  InputResult result_;
};

bool InputLoop::typed(char c) {
  v_.screen.RawText = 1;
  if (full() && !autoEnter_) {
    Display(v_, "", {.fg = 15, .beep = true});  // the caller's terminal beeps
    return true;
  }
  editor_.type(c);
  return !(full() && autoEnter_);
}

bool InputLoop::pass(bool& idle) {
  CheckTime(v_, v_.input.LastKeyTime, start_, timeoutSecs_);
  refreshStatusLineEvery30Seconds(v_);
  int r = kNoByte;
  if (v_.caller.localMode != 1) {
    if (callerCarrierLost(v_)) CarrierLost(v_);
    r = callerByte(v_);
  } else if (platform::hangupReceived()) {
    CarrierLost(v_);  // the sysop's own terminal has gone
  }
  if (v_.timing.CarrierGone == 1)
    return end(false, {InputResult::Kind::VisitEnded, editor_.line()});
  const std::string l = localKey(v_);
  if (r != kNoByte && !l.empty()) {
    v_.input.heldCallerBytes.push_back({r, v_.input.inputDepth});
    r = kNoByte;
  }
  idle = r == kNoByte && l.empty();
  // Any key of either side, typed into the line or not, is activity; a new prompt is not.
  if (!idle) v_.input.LastKeyTime = SecondsNow(v_);

  if (v_.input.ArrowKeys == 1 && r != kNoByte) {
    if (const char* word = cursorWordFor(r))
      return end(true, {InputResult::Kind::CursorWord, word});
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
    SysopKey(v_, KeyCode(v_, l));
    if (v_.input.endRequest == EndRequest::Word) {
      return end(true, {InputResult::Kind::CursorWord, v_.input.endText});
    }
    if (v_.input.endRequest == EndRequest::AtOnce) {
      return end(false, {InputResult::Kind::Escape, v_.input.endText});
    }
  }
  return true;
}

bool InputLoop::withinTimeout() {
  if (timeoutSecs_ != 0 && secondsSince(start_, SecondsNow(v_)) > timeoutSecs_) {
    return end(false, {InputResult::Kind::TimedOut, {}});
  }
  return true;
}

InputResult getInput(Visit& v, const InputOptions& options) {
  if (localDisplayOn(v)) localConsole(v)->showCursor(true);
  v.screen.lastInputLoneCr = false;
  if (options.promptName != nullptr) v.door.promptName = options.promptName;
  v.input.endRequest = EndRequest::None;
  InputLoop loop(v, options);
  struct Depth {
    explicit Depth(InputState& input) : input_(input) { ++input_.inputDepth; }
    ~Depth() { --input_.inputDepth; }
    InputState& input_;
  } depth(v.input);
  Display(v, options.prompt,
          {.fg = options.promptFg,
           .bg = options.promptBg,
           .row = options.promptRow,
           .col = options.promptCol,
           .markup = true});
  // The wait stands between a pass's keys and its time-out test, so an input whose own time-out
  // equals the keyboard time-out ends with its own result (a time-out) before the keyboard
  // time-out, which the next pass would test first, can end the visit.
  for (bool idle = false; loop.pass(idle);) {
    if (idle) waitForInput(v, loop.secondsToNextDue());
    if (!loop.withinTimeout()) break;
  }
  v.input.endRequest = EndRequest::None;
  InputResult result = loop.result();
  v.screen.lastInputLoneCr = result.text == "\r";
  if (!loop.endsNormally()) return result;
  if (v.input.SkipNewline == 1) {
    v.input.SkipNewline = 0;
  } else {
    NewLines(v, 1);
  }
  return result;
}

}  // namespace

InputResult GetInput(Visit& v, const InputOptions& options) {
  InputResult result;
  routeRuntimeErrors(v, [&] { result = getInput(v, options); });
  return result;
}

void EndInputWithWord(Visit& v, const std::string& word) {
  v.input.endText = word;
  v.input.endRequest = EndRequest::Word;
}

void EndInputWithEscape(Visit& v) {
  v.input.endText = "\x1b";
  v.input.endRequest = EndRequest::AtOnce;
}

i16 KeyCode(Visit& v, const std::string& key) {
  const int low = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  const int high = key.size() < 2 ? 0 : static_cast<unsigned char>(key[1]);
  v.input.LastKeyCode = static_cast<i16>(static_cast<std::uint16_t>(low | high << 8));
  return v.input.LastKeyCode;
}

i32 SecondsNow(Visit& v) {
  return platform::secondsSinceMidnight(v.machine.clock->now());
}

}  // namespace qz
