/*
 * Runs the chat as an input loop nested inside the input it interrupts. The local display flag is
 * saved and forced on, lines are then read with echo until one ends with Escape, and afterwards
 * the time, the display and the interrupted input are put back in that order. ChatActive ties the
 * loop to SysopKey, which acts on Esc only while it is 1 and on F10 only while it is 0.
 */
#include "door/sysop_chat.h"

#include "door/door_state.h"
#include "door/get_input.h"
#include "door/interrupted_input.h"
#include "door/prompts.h"
#include "door/sysop_key.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"
#include "screen/time_counters.h"
#include "system/clock.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kMinutesPerDay = 1440;

int minuteOfDay(Visit& v) {
  return platform::minutesSinceMidnight(v.machine.clock->now());
}

}  // namespace

void SysopChat(Visit& v) {
  const bool display = v.caller.screenDisplay;
  v.caller.screenDisplay = true;  // the sysop sees the chat even with the display switched off
  const InterruptedInput interrupted(v, "chat");
  ClearScreen(v, 0);
  Display(v, "Sysop CHAT active at " + clockHhMm(v), {.fg = 15, .newline = true});
  const int start = minuteOfDay(v);
  // Set before the first GetInput, as Esc could not end the loop otherwise.
  v.door.ChatActive = 1;
  v.screen.CurRow = 3;
  v.screen.CurCol = 1;
  while (GetInput(v, {.echoFg = 10, .autoEnter = true, .promptFg = 11, .echo = true}).kind !=
         InputResult::Kind::Escape) {
  }
  NewLines(v, 2);
  Display(v, "Sysop CHAT ended at " + clockHhMm(v), {.fg = 15, .newline = true});
  // The chat's minutes are given back; a chat across midnight counts from the day before.
  int minutes = minuteOfDay(v) - start;
  // From 23:55 to 00:10 is 10 - 1435 = -1425, and adding 1440 gives 15.
  if (minutes < 0) minutes += kMinutesPerDay;
  AdjustTime(v, -minutes);
  StatusLine(v);
  v.door.ChatActive = 0;
  v.caller.screenDisplay = display;
  // The display was off before the chat, so what the chat left on the console is blanked.
  if (!display) {
    if (platform::Console* console = localConsole(v)) {
      console->setColor(7, 0);
      console->clear();
    }
  }
  PressEnter(v);
  interrupted.resume();
}

}  // namespace qz
