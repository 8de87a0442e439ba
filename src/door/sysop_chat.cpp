#include "door/sysop_chat.h"

#include "door/door_state.h"
#include "door/get_input.h"
#include "door/interrupted_input.h"
#include "door/prompts.h"
#include "door/sysop_key.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

namespace qz {

namespace {

constexpr int kMinutesPerDay = 1440;

int minuteOfDay() {
  return platform::minutesSinceMidnight(platform::current().clock->now());
}

}  // namespace

void SysopChat() {
  const NamedPrompt prompt("chat");
  const i16 display = Caller.screenDisplay;
  Caller.screenDisplay = -1;  // the sysop sees the chat even with the display switched off
  const InterruptedInput interrupted;
  ClearScreen(0);
  Display("Sysop CHAT active at " + clockHhMm(), {.fg = 15, .newline = true});
  const int start = minuteOfDay();
  Door.ChatActive = 1;
  Screen.CurRow = 3;
  Screen.CurCol = 1;
  do {
    GetInput({.echoFg = 10, .autoEnter = true, .promptFg = 11, .echo = true});
  } while (Screen.InputLine != "\x1b");
  Screen.InputLine.clear();
  NewLines(2);
  Display("Sysop CHAT ended at " + clockHhMm(), {.fg = 15, .newline = true});
  // The chat's minutes are given back; a chat across midnight counts from the day before.
  int minutes = minuteOfDay() - start;
  if (minutes < 0) minutes += kMinutesPerDay;
  Caller.timeAdjustment = static_cast<i16>(Caller.timeAdjustment - minutes);
  StatusLine();
  Door.ChatActive = 0;
  Caller.screenDisplay = display;
  if (display == 0) {
    if (platform::Console* console = localConsole()) {
      console->setColor(7, 0);
      console->clear();
    }
  }
  PressEnter();
  interrupted.resume();
}

}  // namespace qz
