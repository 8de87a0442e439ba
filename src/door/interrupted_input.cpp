/*
 * Remembers the interrupted prompt's cursor, input end and name before saving the screen, and puts
 * them back in resume().
 */
#include "door/interrupted_input.h"

#include "door/sysop_key.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_save.h"
#include "screen/screen_state.h"
#include "system/clock.h"

namespace qz {

InterruptedInput::InterruptedInput(Visit& v, const char* promptName)
    : v_(v),
      row_(v.screen.CurRow),
      col_(v.screen.CurCol),
      loneCr_(v.screen.lastInputLoneCr),
      promptName_(v.door.promptName) {
  v.door.promptName = promptName;
  SaveScreen(v);
}

void InterruptedInput::resume() const {
  RedrawRemote(v_);
  // The repaint moves the tracked cursor, so the remembered position must go in after it and
  // before the empty Display.
  v_.screen.CurRow = row_;
  v_.screen.CurCol = col_;
  Display(v_, "", {.fg = 15, .row = v_.screen.CurRow, .col = v_.screen.CurCol});
  v_.screen.lastInputLoneCr = loneCr_;
  v_.door.promptName = promptName_;
}

std::string clockHhMm(Visit& v) {
  return platform::timeText(v.machine.clock->now()).substr(0, 5);
}

}  // namespace qz
