#include "door/interrupted_input.h"

#include "door/sysop_key.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_save.h"
#include "screen/screen_state.h"

namespace qz {

InterruptedInput::InterruptedInput() : row_(CurRow), col_(CurCol), input_(InputLine) {
  SaveScreen();
}

void InterruptedInput::resume() const {
  RedrawRemote();
  CurRow = row_;
  CurCol = col_;
  Display("", {.fg = 15, .row = CurRow, .col = CurCol});
  InputLine = input_;
}

std::string clockHhMm() {
  return platform::timeText(platform::current().clock->now()).substr(0, 5);
}

}  // namespace qz
