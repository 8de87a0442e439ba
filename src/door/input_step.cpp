#include "door/input_step.h"

#include "door/time_guard.h"
#include "terminal/scan_code.h"

namespace qz {

namespace {

constexpr int kNoByte = -1;
constexpr int kBackspace = 8;
// What Linux terminals send for their Backspace key.
constexpr int kDelete = 127;
constexpr int kEnter = 13;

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

// The character a pass types: the sysop's key when there is one (an extended key types NUL,
// which is no character), else the caller's byte.
int typedByte(const InputKeys& keys) {
  if (keys.localKey.empty()) return keys.callerByte;
  return keys.localKey.size() == 1 ? static_cast<unsigned char>(keys.localKey[0]) : 0;
}

}  // namespace

bool InputStep::full() const {
  return rules_.maxLen > 0 && editor_.length() >= static_cast<std::size_t>(rules_.maxLen);
}

void InputStep::typed(char c, InputStepResult& result) {
  result.echo.state().rawText = 1;
  if (full() && !rules_.autoEnter) {
    result.echo.display("", {.fg = 15, .beep = true});  // the caller's terminal beeps
    result.beep = true;
    return;
  }
  editor_.type(c, result.echo);
  if (full() && rules_.autoEnter) result.end = InputEnd::Line;
}

InputStepResult InputStep::take(const InputKeys& keys, const PaintState& screen) {
  InputStepResult result{Painter(screen)};
  if (keys.arrowKeys && keys.callerByte != kNoByte) {
    if (const char* word = cursorWordFor(keys.callerByte)) {
      editor_.setLine(word);
      result.end = InputEnd::Word;
      return result;
    }
  }
  const int c = typedByte(keys);
  if (c == kBackspace || c == kDelete) {
    editor_.backspace(result.echo);
  } else if (c == kEnter) {
    result.end = InputEnd::Line;
  } else if (c >= 32 && c < kDelete) {
    typed(static_cast<char>(c), result);
  }
  return result;
}

bool InputStep::timeUp(i32 now) {
  if (rules_.timeoutSecs == 0 || secondsSince(rules_.start, now) <= rules_.timeoutSecs)
    return false;
  editor_.setLine("-1");
  return true;
}

}  // namespace qz
