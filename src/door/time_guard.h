// The guards of every wait: the time limit, the keyboard time-out and the caller's carrier, and
// the framework's fixed wait.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

// The time state of a visit (the last key's time is with the input state, the minutes in the
// door with the screen state, which the status line shows).
struct TimeState {
  // Keyboard time-out in seconds; below 60 it becomes 300 at the first check.
  i16 KbdTimeout = 240;
  // 1 once start-up has begun.
  i16 DoorActive = 0;
  // 1 when a carrier loss was handled without ending the program (before start-up).
  i16 CarrierGone = 0;
};

// Process-wide: CarrierLost is reached from any depth of the visit, and from the line's own
// report of a failed send. freshDoorVisit starts it anew.
inline TimeState Timing;

// Returns when nothing is due; otherwise ends the visit through doorExit. While the caller is
// idle 50-55 and 110-115 seconds it closes and reopens the caller's line.
void CheckTime(i32& lastKeyTime);

// The caller is gone: before start-up only marks it; after, tells the sysop and exits with "N".
void CarrierLost();

// Waits 18 ticks of the 18.2 Hz clock per unit (a little under a second each); 0 returns at once.
void Delay(i16 seconds);

// Seconds from `mark` to `now`, both seconds since midnight, corrected across midnight. When the
// clock went back (set back, or the end of summer time) the mark moves to `now` and the result
// is 0, so the guards count from there.
i32 secondsSince(i32& mark, i32 now);

// "Keyboard timeout after 4.0 minutes . . ." for a time-out in seconds.
std::string keyboardTimeoutText(i16 seconds);

}  // namespace qz
