// What the screen targets read from their input for one Display: the options and the text, in
// the order that is the layout of the seed files (tests/fixtures/fuzz/display*.bin).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "screen/display.h"

struct DisplayCall {
  qz::DisplayOptions options;
  std::string text;
};

inline std::int16_t anyInt16(FuzzedDataProvider& p) {
  return p.ConsumeIntegral<std::int16_t>();
}

inline DisplayCall consumeDisplayCall(FuzzedDataProvider& p) {
  DisplayCall call;
  qz::DisplayOptions& o = call.options;
  o.fg = qz::Color::fromNumber(anyInt16(p));
  o.bg = qz::Color::fromNumber(anyInt16(p));
  o.blink = p.ConsumeBool();
  o.beep = p.ConsumeBool();
  o.row = anyInt16(p);
  o.col = anyInt16(p);
  o.newline = p.ConsumeBool();
  o.center = p.ConsumeBool();
  o.textCase = p.PickValueInArray({qz::TextCase::Lower, qz::TextCase::Keep, qz::TextCase::Upper});
  o.markup = p.ConsumeBool();
  call.text = p.ConsumeRandomLengthString(300);
  return call;
}
