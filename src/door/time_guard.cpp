#include "door/time_guard.h"

#include <algorithm>

#include "door/caller_line_choice.h"
#include "door/door_exit.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "screen/time_counters.h"

namespace qz {

namespace {

constexpr i32 kSecondsPerDay = 86400;
// Idle stretches in which the caller's line is closed and opened again, as the serial kit
// needed to keep some modems awake.
constexpr struct { i32 from, to; } kRefreshWindows[] = {{50, 55}, {110, 115}};

i16 effectiveKbdTimeout(i32 kbdTimeout) {
  return static_cast<i16>(kbdTimeout < 60 ? 300 : kbdTimeout);
}

bool lineRefreshes() {
  return !(Caller.localMode == 1 && Caller.connectSpeed == "LOCAL");
}

bool inRefreshWindow(i32 idle) {
  for (const auto& w : kRefreshWindows) {
    if (idle >= w.from && idle <= w.to) return true;
  }
  return false;
}

void keyboardTimeOut() {
  NewLines(2);
  Display(keyboardTimeoutText(Timing.KbdTimeout),
          {.fg = 12, .beep = true, .newline = true, .center = true});
  Delay(3);
  doorExit("Y");
}

void timeExpired() {
  NewLines(1);
  Display("Sorry, but your time has expired!",
          {.fg = 12, .beep = true, .newline = true, .center = true});
  doorExit("Y");
}

void placeLocalCursor() {
  platform::Console* console = platform::current().console;
  if (console == nullptr || Caller.screenDisplay != -1) return;
  // Every pass comes here: only a cursor that is elsewhere is moved.
  const platform::CursorPos tracked{Screen.CurRow, Screen.CurCol};
  if (!(console->cursor() == tracked)) console->moveCursor(Screen.CurRow, Screen.CurCol);
}

}  // namespace

i32 secondsSince(i32& mark, i32 now) {
  i32 elapsed = now - mark;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  // No wait of the door lasts half a day: a larger gap means the clock was put back.
  if (elapsed > kSecondsPerDay / 2) {
    mark = now;
    return 0;
  }
  return elapsed;
}

std::string keyboardTimeoutText(i16 seconds) {
  const int minutes = seconds / 60;
  const int hundredths = (seconds % 60) * 100 / 60;
  return "Keyboard timeout after " + std::to_string(minutes) + "." + std::to_string(hundredths) +
         " minutes . . .";
}

void CheckTime(i32& lastKeyTime) {
  if (lastKeyTime < 1) lastKeyTime = SecondsNow();
  const i32 idle = secondsSince(lastKeyTime, SecondsNow());
  Timing.KbdTimeout = effectiveKbdTimeout(Timing.KbdTimeout);
  if (idle > Timing.KbdTimeout) keyboardTimeOut();
  // Not left to the status line: with the local display off it is never painted.
  UpdateTimeCounters();
  if (Caller.minutesLeftNow < 2) timeExpired();
  placeLocalCursor();
  if (inRefreshWindow(idle) && lineRefreshes()) {
    refreshCallerLine();
  }
}

i32 secondsToNextDue(const DueTimes& t) {
  i32 due = kStatusRefreshSeconds - t.now % kStatusRefreshSeconds;
  i32 lastKey = t.lastKeyTime;
  const i32 idle = secondsSince(lastKey, t.now);
  // Timed out in the first second the idle time is past the limit.
  due = std::min(due, effectiveKbdTimeout(t.kbdTimeout) + 1 - idle);
  if (t.lineRefresh) {
    for (const auto& w : kRefreshWindows) {
      if (idle < w.from) {
        due = std::min(due, w.from - idle);
        break;
      }
      if (idle < w.to) {
        due = 1;  // every second of the window
        break;
      }
    }
  }
  if (t.inputTimeout != 0) {
    i32 start = t.inputStart;
    due = std::min(due, t.inputTimeout + 1 - secondsSince(start, t.now));
  }
  return std::max(due, 1);
}

DueTimes dueTimesNow(i32 inputStart, i32 inputTimeout) {
  return {.now = SecondsNow(),
          .lastKeyTime = Input.LastKeyTime,
          .kbdTimeout = Timing.KbdTimeout,
          .lineRefresh = lineRefreshes(),
          .inputStart = inputStart,
          .inputTimeout = inputTimeout};
}

void CarrierLost() {
  platform::CallerLine* line = platform::current().line;
  if (Timing.DoorActive == 0) {
    Timing.CarrierGone = 1;
    Caller.localMode = 1;
    if (line != nullptr) line->close();
    return;
  }
  platform::Console* console = platform::current().console;
  if (Caller.screenDisplay == -1) {
    ClearScreen(0);
    if (console != nullptr) {
      console->moveCursor(10, 20);
      console->setColor(12, 0);
      console->write("Carrier lost ...");
      console->setColor(11, 0);
      console->write(" Loading " + Caller.bbsName);
      console->lineEnd();
    }
  }
  doorExit("N");
}

void Delay(i16 seconds) {
  if (seconds <= 0) return;
  offerConsoleOnce();
  platform::Clock& clock = *platform::current().clock;
  const std::int64_t target = clock.ticks() + 18 * static_cast<std::int64_t>(seconds);
  for (std::int64_t now = clock.ticks(); now < target; now = clock.ticks()) {
    // Rounded up so that each sleep reaches at least the next tick.
    clock.sleepMillis(((target - now) * 10000 + 181) / 182);
  }
}

}  // namespace qz
