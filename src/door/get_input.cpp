#include "door/get_input.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>

#include "door/framework_errors.h"
#include "door/input_step.h"
#include "door/input_wait.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/paint.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"
#include "system/caller_line.h"
#include "system/clock.h"
#include "system/hangup_signal.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kNoByte = -1;
// The most bytes typed ahead of a question that are dropped at once.
constexpr std::size_t kMostTypeAhead = 1 << 16;

using EndRequest = InputState::EndRequest;

// Once in each second that is a multiple of 30: at the first pass in it, or, when no pass came in
// that second (a wait woken a moment late, on a busy machine), at the first pass after it. The
// waits sleep from one such second to the next with no pass between, so what is kept is the
// second of the last pass, not a flag that a pass in some other second would have to clear.
void refreshStatusLineEvery30Seconds(Visit& v) {
  const i32 now = SecondsNow(v);
  const i32 last = v.input.lastPassSecond;
  v.input.lastPassSecond = now;
  if (now == last) return;
  const bool reached = last < 0 ? now % kStatusRefreshSeconds == 0
                                : now / kStatusRefreshSeconds != last / kStatusRefreshSeconds;
  if (reached) StatusLine(v);
}

std::int64_t clockMillis(Visit& v) {
  return v.machine.clock->monotonicMillis();
}

// Reads the caller's next byte into the key decoder; false when none had come.
bool decodeLineByte(Visit& v) {
  platform::CallerLine* line = v.machine.line.get();
  const int byte = line != nullptr ? line->readByte() : kNoByte;
  if (byte == kNoByte) return false;
  v.input.callerKeys.take(static_cast<unsigned char>(byte), clockMillis(v));
  return true;
}

// The byte of the caller's key of a pass: one held over a sysop key, or the next key made of the
// line's bytes; kNoByte when there is none or it types nothing (a terminal's key sequence).
// `came` tells whether the caller pressed anything in this pass, `heldOver` whether the byte is
// one a sysop's key held over.
int callerByte(Visit& v, bool& came, bool& heldOver) {
  came = true;
  for (auto held = v.input.heldCallerBytes.begin(); held != v.input.heldCallerBytes.end(); ++held) {
    if (v.input.inputDepth <= held->depth) {
      const int byte = held->byte;
      v.input.heldCallerBytes.erase(held);
      heldOver = true;
      return byte;
    }
  }
  CallerKeyDecoder& keys = v.input.callerKeys;
  std::optional<CallerKey> key = keys.next();
  if (!key) {
    came = decodeLineByte(v);
    if (!came) keys.idle(clockMillis(v));
    key = keys.next();
  }
  if (!key || key->sequence) return kNoByte;
  return static_cast<unsigned char>(key->bytes[0]);
}

bool callerCarrierLost(Visit& v) {
  platform::CallerLine* line = v.machine.line.get();
  return line != nullptr && line->carrierLost();
}

std::string localKey(Visit& v) {
  platform::Console* console = localConsole(v);
  return console != nullptr ? console->nextKey() : std::string();
}

// The I/O of the input loop around its steps: the keys read, the time guards, the sysop keys.
class InputLoop {
 public:
  InputLoop(Visit& v, const InputOptions& options)
      : v_(v),
        step_({.maxLen = options.maxLen,
               .timeoutSecs = std::abs(options.timeoutSecs),
               .autoEnter = options.autoEnter,
               .echo = options.echo,
               .echoFg = options.echoFg,
               .echoBg = options.echoBg,
               .startCol = v.screen.CurCol,
               .start = SecondsNow(v)}) {}

  // One pass; false when the input has ended. `idle` tells whether nothing came.
  bool pass(bool& idle);
  // The input's own time-out, the last step of a pass; false when it has run out.
  bool withinTimeout();
  InputEnd end() const { return end_; }
  // What the input answers: a line's whole text, wrapped rows joined; a word or the chat's Esc
  // a sysop key asked for; the row as it stands when the caller was gone.
  InputResult result() const;
  // Whole seconds until a pass has something to do that no input wakes it for.
  i32 secondsToNextDue() const {
    return qz::secondsToNextDue(dueTimesNow(v_, step_.rules().start, step_.rules().timeoutSecs));
  }
  // The clock's milliseconds until a key sequence begun is decided without more bytes; -1 when
  // none waits.
  std::int64_t millisToKeyDue() const {
    const std::optional<std::int64_t> due = v_.input.callerKeys.due();
    if (!due || v_.caller.localMode) return -1;
    return std::max<std::int64_t>(*due - clockMillis(v_), 0);
  }

 private:
  bool ended(InputEnd end, bool asked = false) {
    end_ = end;
    asked_ = asked;
    return false;
  }

  Visit& v_;
  InputStep step_;
  InputEnd end_ = InputEnd::None;
  bool asked_ = false;  // a sysop key asked for the end
};

InputResult InputLoop::result() const {
  using Kind = InputResult::Kind;
  switch (end_) {
    case InputEnd::Line:
      return {Kind::Line, step_.joined()};
    case InputEnd::Word:
      return {Kind::CursorWord, asked_ ? v_.input.endText : step_.line()};
    case InputEnd::AtOnce:
      return asked_ ? InputResult{Kind::Escape, v_.input.endText}
                    : InputResult{Kind::VisitEnded, step_.line()};
    case InputEnd::TimeOut:
    case InputEnd::None:
      break;
  }
  return {Kind::TimedOut, {}};
}

bool InputLoop::pass(bool& idle) {
  CheckTime(v_, v_.input.LastKeyTime, step_.rules().start, step_.rules().timeoutSecs);
  refreshStatusLineEvery30Seconds(v_);
  int r = kNoByte;
  bool came = false;
  bool heldOver = false;
  if (!v_.caller.localMode) {
    if (callerCarrierLost(v_)) CarrierLost(v_);
    r = callerByte(v_, came, heldOver);
  } else if (platform::hangupReceived()) {
    CarrierLost(v_);  // the sysop's own terminal has gone
  }
  if (v_.timing.CarrierGone == 1) return ended(InputEnd::AtOnce);
  // A byte held over a sysop's key goes before the next key: keys that come without a pause
  // (a watcher's paste) never keep the caller's waiting.
  const std::string l = heldOver ? std::string() : localKey(v_);
  if (r != kNoByte && !l.empty()) {
    v_.input.heldCallerBytes.push_back({r, v_.input.inputDepth});
    r = kNoByte;
  }
  idle = !came && l.empty();
  // Any key of either side, typed into the line or not, is activity; a new prompt is not.
  if (!idle) v_.input.LastKeyTime = SecondsNow(v_);

  const InputStepResult result =
      step_.take({.callerByte = r, .localKey = l, .arrowKeys = v_.input.ArrowKeys == 1},
                 CurrentPaintState(v_));
  ShowPainting(v_, result.echo);
  if (result.end != InputEnd::None) return ended(result.end);

  if (!l.empty()) {
    SysopKey(v_, KeyCode(v_, l));
    if (v_.input.endRequest == EndRequest::Word) return ended(InputEnd::Word, true);
    if (v_.input.endRequest == EndRequest::AtOnce) return ended(InputEnd::AtOnce, true);
  }
  return true;
}

bool InputLoop::withinTimeout() {
  if (!step_.timeUp(SecondsNow(v_))) return true;
  return ended(InputEnd::TimeOut);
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
    if (idle) waitForInput(v, loop.secondsToNextDue(), loop.millisToKeyDue());
    if (!loop.withinTimeout()) break;
  }
  v.input.endRequest = EndRequest::None;
  InputResult result = loop.result();
  v.screen.lastInputLoneCr = result.text == "\r";
  if (loop.end() != InputEnd::Line && loop.end() != InputEnd::Word) return result;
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

void DropTypeAhead(Visit& v) {
  std::erase_if(v.input.heldCallerBytes,
                [&](const InputState::HeldByte& held) { return held.depth > v.input.inputDepth; });
  if (v.caller.localMode) return;
  // Bounded, so that a caller who never stops sending cannot hold the door here.
  std::size_t taken = 0;
  while (taken < kMostTypeAhead && decodeLineByte(v)) ++taken;
  while (v.input.callerKeys.next()) {
  }
  if (taken > 0) v.input.LastKeyTime = SecondsNow(v);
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
