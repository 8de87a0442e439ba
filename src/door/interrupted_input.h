// What the sysop's shell and chat interrupt: the local screen (saved into the screen state's
// ScreenBuf), the tracked cursor, how the last input ended and the prompt's name that WHO shows,
// all given back when they end.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

struct Visit;

class InterruptedInput {
 public:
  // Saves the screen, remembers the cursor, the input's end and the prompt's name, and names
  // the interruption (`promptName`: "chat", "shell") for WHO.
  InterruptedInput(Visit& v, const char* promptName);
  InterruptedInput(const InterruptedInput&) = delete;
  InterruptedInput& operator=(const InterruptedInput&) = delete;
  // Repaints both screens from the saved screen, puts both cursors back and gives back the
  // input's end and the prompt's name.
  void resume() const;

 private:
  Visit& v_;
  i16 row_;
  i16 col_;
  bool loneCr_;
  const char* promptName_;
};

// The time of day as HH:MM.
std::string clockHhMm(Visit& v);

}  // namespace qz
