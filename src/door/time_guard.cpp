#include "door/time_guard.h"

#include <algorithm>
#include <vector>

#include "door/caller_line_choice.h"
#include "door/door_exit.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/input_wait.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "screen/time_counters.h"
#include "system/caller_line.h"
#include "system/clock.h"
#include "terminal/console.h"
#include "terminal/platform.h"

namespace qz {

namespace {

constexpr i32 kSecondsPerDay = 86400;
// Idle stretches in which the caller's line is closed and opened again, as the serial kit
// needed to keep some modems awake.
constexpr struct { i32 from, to; } kRefreshWindows[] = {{50, 55}, {110, 115}};

i16 effectiveKbdTimeout(i32 kbdTimeout) {
  return static_cast<i16>(kbdTimeout < 60 ? 300 : kbdTimeout);
}

// A refresh keeps the line closed this many units of Delay.
constexpr std::int64_t kRefreshUnits = 2;
constexpr std::int64_t kTicksPerUnit = 18;
// A moment this near a new second is not trusted to fall on either side of it.
constexpr std::int64_t kSecondEdgeMillis = 10;

bool lineRefreshes(Visit& v) {
  return !(v.caller.localMode && v.caller.connectSpeed == "LOCAL");
}

bool inRefreshWindow(i32 idle) {
  for (const auto& w : kRefreshWindows) {
    if (idle >= w.from && idle <= w.to) return true;
  }
  return false;
}

void keyboardTimeOut(Visit& v) {
  NewLines(v, 2);
  Display(v, keyboardTimeoutText(v.timing.KbdTimeout),
          {.fg = 12, .beep = true, .newline = true, .center = true});
  Delay(v, 3);
  doorExit(v, ExitMode::Goodbye);
}

void timeExpired(Visit& v) {
  NewLines(v, 1);
  Display(v, "Sorry, but your time has expired!",
          {.fg = 12, .beep = true, .newline = true, .center = true});
  doorExit(v, ExitMode::Goodbye);
}

void placeLocalCursor(Visit& v) {
  platform::Console* console = v.machine.console.get();
  if (console == nullptr || !v.caller.screenDisplay) return;
  // Every pass comes here: only a cursor that is elsewhere is moved.
  const platform::CursorPos tracked{v.screen.CurRow, v.screen.CurCol};
  if (!(console->cursor() == tracked)) console->moveCursor(v.screen.CurRow, v.screen.CurCol);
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

namespace {

// The wait of a line refresh. On a terminal or a serial line it is Delay 2, as closing and
// opening them is something the other side may notice. Where the closed line can still be
// watched, closing and opening change nothing anyone sees, so a key never waits for it: one
// already in ends the refresh at once, and otherwise the door sleeps through this refresh and
// those that would follow it with nothing between them, until the caller, a local key or a
// watcher's key stirs, or to the end of the last. What a pass then finds is what the passes one
// refresh after another would have found.
void waitWhileLineClosed(Visit& v, i32 idle, i32 dueIn, bool quiet) {
  platform::Machine& p = v.machine;
  platform::Clock& clock = *p.clock;
  const int fd = p.line != nullptr ? p.line->closedWatchFd() : -1;
  if (fd < 0) {
    Delay(v, static_cast<i16>(kRefreshUnits));
    return;
  }
  if (!quiet) return;
  offerConsoleOnce(v);
  const std::int64_t perSecond = std::max<std::int64_t>(clock.millisPerSecond(), 1);
  const RefreshStart start{.idle = idle,
                           .dueIn = dueIn,
                           .millis = clock.monotonicMillis(),
                           .toNextSecond = clock.millisToNextSecond() * 1000 / perSecond};
  const std::vector<ClosedSpan> spans = refreshesInARow(start);
  sleepAnsweringConsole(v, platform::Clock::millisOfTick(spans.back().endTick), WakeOn::Keys, fd);
}

}  // namespace

std::vector<ClosedSpan> refreshesInARow(const RefreshStart& s) {
  i32 windowEnd = s.idle;
  for (const auto& w : kRefreshWindows) {
    if (s.idle >= w.from && s.idle <= w.to) windowEnd = w.to;
  }
  // The second, counted from now, in which a moment `at` milliseconds from now falls.
  const auto secondOf = [&](std::int64_t at) {
    return at < s.toNextSecond ? 0 : static_cast<i32>(1 + (at - s.toNextSecond) / 1000);
  };
  std::vector<ClosedSpan> spans;
  for (std::int64_t begin = 0;;) {
    const std::int64_t endTick =
        platform::Clock::ticksAt(s.millis + begin) + kTicksPerUnit * kRefreshUnits;
    const std::int64_t end = platform::Clock::millisOfTick(endTick) - s.millis;
    spans.push_back({begin, end, endTick});
    const i32 next = secondOf(end) + 1;  // the pass after it waits for this second
    const bool nearEdge = secondOf(end - kSecondEdgeMillis) != secondOf(end + kSecondEdgeMillis);
    if (nearEdge || next >= s.dueIn || s.idle + next > windowEnd) break;
    begin = s.toNextSecond + std::int64_t{next - 1} * 1000;
  }
  return spans;
}

void CheckTime(Visit& v, i32& lastKeyTime, i32 inputStart, i32 inputTimeout) {
  if (lastKeyTime < 1) lastKeyTime = SecondsNow(v);
  const i32 now = SecondsNow(v);
  const i32 idle = secondsSince(lastKeyTime, now);
  v.timing.KbdTimeout = effectiveKbdTimeout(v.timing.KbdTimeout);
  if (idle > v.timing.KbdTimeout) keyboardTimeOut(v);
  // Not left to the status line: with the local display off it is never painted.
  UpdateTimeCounters(v);
  if (v.caller.minutesLeftNow < 2) timeExpired(v);
  placeLocalCursor(v);
  if (inRefreshWindow(idle) && lineRefreshes(v)) {
    const i32 dueIn = secondsToNextDue({.now = now,
                                        .lastKeyTime = lastKeyTime,
                                        .kbdTimeout = v.timing.KbdTimeout,
                                        .inputStart = inputStart,
                                        .inputTimeout = inputTimeout});
    // Keys already taken in, where no descriptor shows them, are for the pass after this refresh.
    platform::Machine& p = v.machine;
    const bool quiet = v.input.heldCallerBytes.empty() &&
                       !(p.line != nullptr && p.line->inputPending()) &&
                       !(p.console != nullptr && p.console->keyDecoded());
    refreshCallerLine(v, [=, &v] { waitWhileLineClosed(v, idle, dueIn, quiet); });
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

DueTimes dueTimesNow(Visit& v, i32 inputStart, i32 inputTimeout) {
  return {.now = SecondsNow(v),
          .lastKeyTime = v.input.LastKeyTime,
          .kbdTimeout = v.timing.KbdTimeout,
          .lineRefresh = lineRefreshes(v),
          .inputStart = inputStart,
          .inputTimeout = inputTimeout};
}

void CarrierLost(Visit& v) {
  platform::CallerLine* line = v.machine.line.get();
  if (v.timing.DoorActive == 0) {
    v.timing.CarrierGone = 1;
    v.caller.localMode = true;
    if (line != nullptr) line->close();
    return;
  }
  platform::Console* console = v.machine.console.get();
  if (v.caller.screenDisplay) {
    ClearScreen(v, 0);
    if (console != nullptr) {
      console->moveCursor(10, 20);
      console->setColor(12, 0);
      console->write("Carrier lost ...");
      console->setColor(11, 0);
      console->write(" Loading " + v.caller.bbsName);
      console->lineEnd();
    }
  }
  doorExit(v, ExitMode::NoGoodbye);
}

void Delay(Visit& v, i16 seconds) {
  if (seconds <= 0) return;
  offerConsoleOnce(v);
  platform::Clock& clock = *v.machine.clock;
  // The tick count has moved on 18 a unit by then, wherever in a tick it starts.
  sleepAnsweringConsole(
      v, clock.monotonicMillis() + platform::Clock::millisOfTick(kTicksPerUnit * seconds),
      WakeOn::Nothing);
}

}  // namespace qz
