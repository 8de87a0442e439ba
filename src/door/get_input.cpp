#include "door/get_input.h"

#include <cstdlib>
#include <deque>

#include "door/framework_errors.h"
#include "door/input_step.h"
#include "door/input_wait.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/hangup_signal.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/paint.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

namespace qz {

namespace {

constexpr int kNoByte = -1;

using EndRequest = InputState::EndRequest;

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

// The I/O of the input loop around its steps: the keys read, the time guards, the sysop keys.
class InputLoop {
 public:
  explicit InputLoop(const InputOptions& options)
      : step_({.maxLen = options.maxLen,
               .timeoutSecs = std::abs(options.timeoutSecs),
               .autoEnter = options.autoEnter,
               .echo = options.echo,
               .echoFg = options.echoFg,
               .echoBg = options.echoBg,
               .startCol = Screen.CurCol,
               .start = SecondsNow()}) {}

  // One pass; false when the input has ended. `idle` tells whether nothing came.
  bool pass(bool& idle);
  // The input's own time-out, the last step of a pass; false when it has run out.
  bool withinTimeout();
  InputEnd end() const { return end_; }
  std::string joined() const { return step_.joined(); }
  // Whole seconds until a pass has something to do that no input wakes it for.
  i32 secondsToNextDue() const {
    return qz::secondsToNextDue(dueTimesNow(step_.rules().start, step_.rules().timeoutSecs));
  }

 private:
  bool ended(InputEnd end) {
    end_ = end;
    return false;
  }

  InputStep step_;
  InputEnd end_ = InputEnd::None;
};

bool InputLoop::pass(bool& idle) {
  CheckTime(Input.LastKeyTime, step_.rules().start, step_.rules().timeoutSecs);
  refreshStatusLineEvery30Seconds();
  int r = kNoByte;
  if (Caller.localMode != 1) {
    if (callerCarrierLost()) CarrierLost();
    r = callerByte();
  } else if (platform::hangupReceived()) {
    CarrierLost();  // the sysop's own terminal has gone
  }
  if (Timing.CarrierGone == 1) return ended(InputEnd::AtOnce);
  const std::string l = localKey();
  if (r != kNoByte && !l.empty()) {
    Input.heldCallerBytes.push_back({r, Input.inputDepth});
    r = kNoByte;
  }
  idle = r == kNoByte && l.empty();
  // Any key of either side, typed into the line or not, is activity; a new prompt is not.
  if (!idle) Input.LastKeyTime = SecondsNow();

  // What the sysop keys and the guards left in the line is typed on.
  step_.setLine(Screen.InputLine);
  const InputStepResult result = step_.take(
      {.callerByte = r, .localKey = l, .arrowKeys = Input.ArrowKeys == 1}, CurrentPaintState());
  ShowPainting(result.echo);
  Screen.InputLine = step_.line();
  if (result.end != InputEnd::None) return ended(result.end);

  if (!l.empty()) {
    SysopKey(KeyCode(l));
    if (Input.endRequest == EndRequest::Word) return ended(InputEnd::Word);
    if (Input.endRequest == EndRequest::AtOnce) return ended(InputEnd::AtOnce);
  }
  return true;
}

bool InputLoop::withinTimeout() {
  if (!step_.timeUp(SecondsNow())) return true;
  Screen.InputLine = step_.line();
  return ended(InputEnd::TimeOut);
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
  if (loop.end() != InputEnd::Line && loop.end() != InputEnd::Word) return;
  if (Input.SkipNewline == 1) {
    Input.SkipNewline = 0;
  } else {
    NewLines(1);
  }
  if (loop.end() == InputEnd::Line) Screen.InputLine = loop.joined();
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
