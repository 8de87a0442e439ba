// One door visit: the caller record, the screen, input, time and door states, and the machine it
// runs on (clock, console, shell and the caller's line it opened, each owned here and nowhere
// else). runDoor or a test makes it; everything below takes it by reference.
#pragma once

#include "door/door_state.h"
#include "door/get_input.h"
#include "door/time_guard.h"
#include "screen/screen_visit.h"

namespace qz {

struct Visit : ScreenVisit {
  explicit Visit(platform::Machine m = {}) : ScreenVisit(std::move(m)) {}

  InputState input;
  TimeState timing;
  DoorState door;
};

}  // namespace qz
