// Seeds: tests/fixtures/fuzz/display*.bin
// The painting of Display and its friends, straight on the Painter (no console, no line), with any
// text and mark-up, any arguments and any caller switches, the screen state handed from one call
// to the next: the tracked cursor always stays inside the text window, the console is given
// nothing while the local display is off, and a local visit sends the caller nothing. The seeds
// are read in the order of the shell's target, screen_display_shell.cpp.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "display_call.h"
#include "screen/paint.h"

namespace {

using i16 = std::int16_t;

void oneCall(FuzzedDataProvider& p, qz::PaintState& state) {
  qz::Painter painter(state);
  switch (p.ConsumeIntegralInRange(0, 8)) {
    case 0:
      painter.newLines(p.ConsumeIntegralInRange<i16>(-2, 30));
      break;
    case 1:
      painter.clearScreen(qz::Color::fromNumber(anyInt16(p)));
      break;
    case 2:
      painter.clrEol(anyInt16(p), anyInt16(p), qz::Color::fromNumber(anyInt16(p)));
      break;
    case 3:
      painter.state().rawText = 1;  // as the input echo leaves it
      [[fallthrough]];
    default: {
      const DisplayCall c = consumeDisplayCall(p);
      painter.display(c.text, c.options);
      if (painter.state().rawText != 0) std::abort();
      break;
    }
    case 8:
      painter.eraseLeft();
      break;
  }
  state = painter.state();
  if (state.curRow < 1 || state.curRow > 23 || state.curCol < 1 || state.curCol > 80) std::abort();
  if (!state.localDisplay && !painter.painting().console.empty()) std::abort();
  if (!state.remoteCaller && !painter.painting().caller.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider p(data, size);
  qz::PaintState state;
  state.ansiCaller = p.ConsumeBool();
  state.colorCaller = p.ConsumeBool();
  state.localDisplay = p.ConsumeBool();
  state.remoteCaller = !p.ConsumeBool();
  state.lastInputLoneCr = p.ConsumeBool();
  for (int calls = 0; calls < 64 && p.remaining_bytes() > 0; ++calls) oneCall(p, state);
  return 0;
}
