// Seeds: tests/fixtures/fuzz/input*.bin
// The steps of an input, straight on InputStep (no platform, no clock), fed any stream of the
// caller's bytes and the sysop's keys with the time moving on between them, the screen state
// handed from one pass to the next: the tracked cursor stays inside the text window, the input
// never grows past its length, its parts always join to its length, and it ends only as a step
// can end it. The seeds are read in the order of the shell's target, door_get_input_shell.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console_key.h"
#include "door/input_step.h"

namespace {

using qz::i16;
using qz::i32;

constexpr i32 kSecondsPerDay = 86400;

bool inWindow(const qz::PaintState& s) {
  return s.curRow >= 1 && s.curRow <= 23 && s.curCol >= 1 && s.curCol <= 80;
}

bool isWord(std::string_view line) {
  return line == "UP" || line == "DOWN" || line == "LEFT" || line == "RIGHT";
}

class CheckedInput {
 public:
  CheckedInput(const qz::InputRules& rules, const qz::PaintState& screen)
      : step_(rules), screen_(screen) {}

  // One pass; false once the input has ended.
  bool pass(const qz::InputKeys& keys, i32 now) {
    const qz::InputStepResult result = step_.take(keys, screen_);
    screen_ = result.echo.state();
    if (!inWindow(screen_) || screen_.rawText != 0) std::abort();
    if (step_.joined().size() != step_.length()) std::abort();
    // A cursor word is the whole result, whatever the length.
    const i16 maxLen = step_.rules().maxLen;
    if (result.end != qz::InputEnd::Word && maxLen > 0 &&
        step_.length() > static_cast<std::size_t>(maxLen))
      std::abort();
    const std::string& sent = result.echo.painting().caller;
    if (result.beep && screen_.remoteCaller && sent.find('\a') == std::string::npos) std::abort();
    switch (result.end) {
      case qz::InputEnd::None:
        break;
      case qz::InputEnd::Word:
        if (!keys.arrowKeys || !isWord(step_.line())) std::abort();
        return false;
      case qz::InputEnd::Line:
        return false;
      default:
        std::abort();  // only GetInput ends an input at once; a step's time-out is timeUp's
    }
    if (!step_.timeUp(now)) return true;
    if (step_.rules().timeoutSecs == 0 || step_.line() != "-1") std::abort();
    return false;
  }

 private:
  qz::InputStep step_;
  qz::PaintState screen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider p(data, size);
  // Noon, or just before midnight so that the time-out counts across it.
  const i32 start = p.ConsumeBool() ? 12 * 3600 : 23 * 3600 + 58 * 60 + 30;
  qz::PaintState screen;
  screen.remoteCaller = !p.ConsumeBool();
  const bool arrowKeys = p.ConsumeBool();
  screen.localDisplay = p.ConsumeBool();
  const auto maxLen = p.ConsumeIntegralInRange<i16>(-1, 120);
  const auto timeout = p.ConsumeIntegralInRange<i32>(0, 300);
  const bool autoEnter = p.ConsumeBool();
  const bool echo = p.ConsumeBool();
  const auto row = p.ConsumeIntegralInRange<i16>(0, 23);
  const auto col = p.ConsumeIntegralInRange<i16>(0, 80);
  const std::string prompt = p.ConsumeRandomLengthString(100);
  screen.ansiCaller = p.ConsumeBool();
  screen.colorCaller = p.ConsumeBool();

  // As GetInput begins: the start column is taken before the prompt is shown.
  const i16 startCol = screen.curCol;
  qz::Painter promptPainter(screen);
  promptPainter.display(prompt, {.fg = 14, .row = row, .col = col, .markup = true});
  CheckedInput input({.maxLen = maxLen,
                      .timeoutSecs = timeout,
                      .autoEnter = autoEnter,
                      .echo = echo,
                      .echoFg = 15,
                      .startCol = startCol,
                      .start = start},
                     promptPainter.state());

  std::int64_t at = 0;
  while (p.remaining_bytes() > 0) {
    at += p.ConsumeIntegralInRange(0, 5000);
    const i32 now = static_cast<i32>((start + at / 1000) % kSecondsPerDay);
    if (p.ConsumeBool()) {
      for (char ch : p.ConsumeRandomLengthString(16)) {
        if (!input.pass({.callerByte = static_cast<unsigned char>(ch), .arrowKeys = arrowKeys},
                        now))
          return 0;
      }
    } else if (!input.pass({.localKey = consoleKey(p), .arrowKeys = arrowKeys}, now)) {
      return 0;
    }
  }
  return 0;
}
