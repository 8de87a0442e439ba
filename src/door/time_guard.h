// The guards of every wait: the time limit, the keyboard time-out and the caller's carrier, and
// the framework's fixed wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct Visit;

// Returns when nothing is due; otherwise ends the visit through doorExit. While the caller is
// idle 50-55 and 110-115 seconds it closes and reopens the caller's line. `inputStart` and
// `inputTimeout` are those of the input that waits (0: none), which a refresh must not sleep past.
void CheckTime(Visit& v, i32& lastKeyTime, i32 inputStart = 0, i32 inputTimeout = 0);

// The status line is refreshed at every whole multiple of this many seconds of the clock while an
// input waits.
inline constexpr i32 kStatusRefreshSeconds = 30;

// What a waiting input's next moment to look depends on, all in seconds since midnight.
struct DueTimes {
  i32 now = 0;
  i32 lastKeyTime = 0;       // the keyboard time-out and the line refreshes count from it
  i32 kbdTimeout = 0;        // as CheckTime takes it (below 60: 300)
  bool lineRefresh = false;  // whether the idle caller's line is closed and opened again
  i32 inputStart = 0;
  i32 inputTimeout = 0;  // the input's own time-out; 0: none
};

// Whole seconds from `now` to the first second at which a pass of the input loop has something
// to do that no input wakes it for: a status refresh (which also brings the time limit's
// minutes), the keyboard time-out, a second of a line refresh, the input's own time-out. At
// least 1; a pass in any second before it would find nothing due.
i32 secondsToNextDue(const DueTimes& t);

// The same for the visit as it stands, an input started at `inputStart` with its own time-out.
DueTimes dueTimesNow(Visit& v, i32 inputStart, i32 inputTimeout);

// A line refresh as the clock stands when it begins.
struct RefreshStart {
  i32 idle = 0;   // seconds the caller has been idle; inside a refresh window
  i32 dueIn = 1;  // whole seconds to the first second with something else to do (at least 1)
  std::int64_t millis = 0;           // the monotonic clock, in the clock's milliseconds
  std::int64_t toNextSecond = 1000;  // clock milliseconds until the time of day's next second
};

// One refresh: the line is closed from `start` to `end` (milliseconds from the beginning), the
// 2 units of Delay, which end when the tick count reaches `endTick`.
struct ClosedSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t endTick = 0;
};

// The refreshes an idle caller's line gets from now on one after another, as the input loop
// makes them: the first now; the next at the whole second after one ends, while the idle time
// there is still inside the window and nothing else falls due before (a pass at the end of a
// refresh in a due second has its own work). The list stops short of a refresh whose end lies so
// near a new second that the clock could be read either way.
std::vector<ClosedSpan> refreshesInARow(const RefreshStart& s);

// The caller is gone: before start-up only marks it; after, tells the sysop and exits with "N".
void CarrierLost(Visit& v);

// Waits 18 ticks of the 18.2 Hz clock per unit (a little under a second each); 0 returns at once.
// The console's watchers are answered meanwhile; their keys wait for the next input.
void Delay(Visit& v, i16 seconds);

// Seconds from `mark` to `now`, both seconds since midnight, corrected across midnight. When the
// clock went back (set back, or the end of summer time) the mark moves to `now` and the result
// is 0, so the guards count from there.
i32 secondsSince(i32& mark, i32 now);

// "Keyboard timeout after 4.0 minutes . . ." for a time-out in seconds.
std::string keyboardTimeoutText(i16 seconds);

}  // namespace qz
