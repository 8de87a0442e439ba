// What the sysop's shell and chat interrupt: the local screen (saved into Screen.ScreenBuf), the
// tracked cursor and Screen.InputLine, all given back when they end.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

class InterruptedInput {
 public:
  InterruptedInput();  // saves the screen, remembers the cursor and the input
  // Repaints both screens from Screen.ScreenBuf, puts both cursors back and restores
  // Screen.InputLine.
  void resume() const;

 private:
  i16 row_;
  i16 col_;
  std::string input_;
};

// The time of day as HH:MM.
std::string clockHhMm();

}  // namespace qz
