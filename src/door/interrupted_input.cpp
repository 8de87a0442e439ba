#include "door/interrupted_input.h"

#include "door/sysop_key.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_save.h"
#include "screen/screen_state.h"

namespace qz {

InterruptedInput::InterruptedInput()
    : row_(Screen.CurRow), col_(Screen.CurCol), input_(Screen.InputLine) {
  SaveScreen();
}

void InterruptedInput::resume() const {
  RedrawRemote();
  Screen.CurRow = row_;
  Screen.CurCol = col_;
  Display("", {.fg = 15, .row = Screen.CurRow, .col = Screen.CurCol});
  Screen.InputLine = input_;
}

std::string clockHhMm() {
  return platform::timeText(platform::current().clock->now()).substr(0, 5);
}

}  // namespace qz
