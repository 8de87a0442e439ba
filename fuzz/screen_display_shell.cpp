// Seeds: tests/fixtures/fuzz/display*.bin
// Display and its friends on both screens (a console without a terminal and a caller's line that
// keeps what it is sent), with any text and mark-up, any arguments and any caller switches: the
// tracked cursor always stays inside the text window. This covers the shell (the console and
// its shadow screen given every painting); the painting itself is fuzzed faster in
// screen_display.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "caller/caller_record.h"
#include "display_call.h"
#include "screen/display.h"
#include "screen/screen_visit.h"
#include "support/fake_console.h"
#include "support/fake_line.h"
#include "system/clock.h"
#include "terminal/platform.h"

namespace {

using qz::i16;

// -1 (yes) or 0 (no), as the caller record's switches are.
void oneCall(qz::ScreenVisit& v, FuzzedDataProvider& p) {
  switch (p.ConsumeIntegralInRange(0, 7)) {
    case 0:
      qz::NewLines(v, p.ConsumeIntegralInRange<i16>(-2, 30));
      break;
    case 1:
      qz::ClearScreen(v, qz::Color::fromNumber(anyInt16(p)));
      break;
    case 2:
      qz::ClrEol(v, anyInt16(p), anyInt16(p), qz::Color::fromNumber(anyInt16(p)));
      break;
    case 3:
      v.screen.RawText = 1;  // as the input echo leaves it
      [[fallthrough]];
    default: {
      const DisplayCall c = consumeDisplayCall(p);
      qz::Display(v, c.text, c.options);
    }
  }
  if (v.screen.CurRow < 1 || v.screen.CurRow > 23 || v.screen.CurCol < 1 || v.screen.CurCol > 80)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider p(data, size);
  auto clock = std::make_unique<qz::platform::FakeClock>();
  auto line = std::make_unique<qz::test::FakeLine>(*clock);
  line->open();
  qz::ScreenVisit v(qz::platform::Machine(std::move(clock), std::move(line),
                                          std::make_unique<qz::test::FakeConsole>(), nullptr));
  v.caller.ansiTerminal = p.ConsumeBool();
  v.caller.colorGraphics = p.ConsumeBool();
  v.caller.screenDisplay = p.ConsumeBool();
  v.caller.localMode = p.ConsumeBool();
  v.caller.minutesLeft = 60;
  for (int calls = 0; calls < 64 && p.remaining_bytes() > 0; ++calls) oneCall(v, p);
  return 0;
}
