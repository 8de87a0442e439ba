// Seeds: tests/fixtures/fuzz/input*.bin
// GetInput fed any stream of the caller's bytes and the sysop's keys, in-process on the fake
// platform of the door tests: it must end (with a line, a time-out, or the visit's end) within a
// bounded time on the fake clock, and a line typed by the caller alone fits its length. This
// covers the loop around the input step (the sysop keys, held bytes, the time guards); the step
// itself is fuzzed faster in door_get_input.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_key.h"
#include "door/get_input.h"
#include "door/visit.h"
#include "support/door_harness.h"

namespace {

using qz::i16;

// However the keys fall, every input ends this long after the last of them.
constexpr std::int64_t kEndWithinMillis = 2 * 3600 * 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider p(data, size);
  // Noon, or just before midnight so that every wait counts across it.
  const qz::platform::LocalTime start = p.ConsumeBool()
                                            ? qz::platform::LocalTime{2026, 12, 20, 12, 0, 0}
                                            : qz::platform::LocalTime{2026, 12, 20, 23, 58, 30};
  qz::test::DoorHarness harness(start);
  p.ConsumeBool() ? harness.localVisit() : harness.remoteCaller();
  qz::Visit& v = harness.v;
  v.input.ArrowKeys = p.ConsumeIntegralInRange<i16>(0, 1);
  v.input.SkipNewline = p.ConsumeIntegralInRange<i16>(0, 1);
  const auto maxLen = p.ConsumeIntegralInRange<i16>(-1, 120);
  const auto timeout = p.ConsumeIntegralInRange<qz::i32>(-300, 300);
  const bool autoEnter = p.ConsumeBool();
  const bool echo = p.ConsumeBool();
  const auto row = p.ConsumeIntegralInRange<i16>(0, 23);
  const auto col = p.ConsumeIntegralInRange<i16>(0, 80);
  const std::string prompt = p.ConsumeRandomLengthString(100);

  std::int64_t at = 0;
  bool sysopKeys = false;
  while (p.remaining_bytes() > 0) {
    at += p.ConsumeIntegralInRange(0, 5000);
    if (p.ConsumeBool()) {
      harness.type(p.ConsumeRandomLengthString(16), at);
    } else {
      harness.press(consoleKey(p), at);
      sysopKeys = true;
    }
  }
  harness.clock.at(at + kEndWithinMillis, [] {
    std::fputs("GetInput still running two hours after the last key\n", stderr);
    std::abort();
  });

  qz::InputResult result;
  const int status = harness.run([&] {
    result = qz::GetInput(v, {.maxLen = maxLen,
                              .timeoutSecs = timeout,
                              .echoFg = 15,
                              .autoEnter = autoEnter,
                              .prompt = prompt,
                              .promptFg = 14,
                              .promptRow = row,
                              .promptCol = col,
                              .echo = echo});
  });
  if (status != -1) return 0;  // the visit ended
  if (v.screen.CurRow < 1 || v.screen.CurRow > 23 || v.screen.CurCol < 1 || v.screen.CurCol > 80)
    std::abort();
  const bool typedLine = !sysopKeys && v.input.ArrowKeys == 0 && !result.timedOut();
  if (typedLine && maxLen > 0 && result.text.size() > static_cast<std::size_t>(maxLen)) {
    std::abort();
  }
  return 0;
}
