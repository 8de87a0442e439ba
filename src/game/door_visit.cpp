#include "game/door_visit.h"

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/door_start_up.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/show_file.h"
#include "door/time_guard.h"
#include "game/lotto_state.h"
#include "game/main_menu.h"
#include "gamedata/entered_today.h"
#include "gamedata/special_user.h"
#include "gamedata/sysop_config.h"
#include "gamedata/text_record.h"
#include "platform/dos_text.h"
#include "platform/random.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace qz::game {

using namespace gamedata;

namespace {

// The local player's name, asked on the local screen; a name holding a comma is refused.
std::string askLocalName() {
  for (;;) {
    Display("Logon Name (Real Name): ", {.fg = 15});
    Door.promptName = "logon name";
    GetInput({.echoFg = 14, .autoEnter = true, .promptFg = 15, .echo = true});
    std::string name = platform::stripBlanks(Screen.InputLine);
    if (name.find(',') == std::string::npos) return name;
  }
}

void alreadyPlayedNotice() {
  ShowFile("lot2.dat", 1, 1);
  ClearScreen(0);
  doorExit("Y");
}

}  // namespace

bool asksForLocalName(const std::string& commandLine) {
  return platform::upperCase(platform::stripBlanks(commandLine)) == "LOCAL";
}

void doorVisit(const std::string& commandLine) {
  Caller.doorTitle = kDoorTitle;
  Caller.doorVersion = kDoorVersion;
  Caller.doorId = kDoorId;
  Timing.KbdTimeout = kKeyboardTimeout;

  doorStartUp(commandLine);
  CloseFile1();
  Input.ArrowKeys = 0;
  Lotto.random.seedForRun();

  if (asksForLocalName(commandLine)) Caller.userName = askLocalName();
  Caller.userName = platform::upperCase(Caller.userName);
  // The game's screens always use ANSI colour and cursor positioning.
  Caller.ansiTerminal = -1;
  Caller.colorGraphics = -1;

  Lotto.settings = loadSysopConfig();
  Lotto.ticketsLeft = specialAllowance(Caller.userName, Lotto.settings.ticketsPerDay);
  Lotto.allowanceText = numberText(Lotto.ticketsLeft);

  if (enteredToday(Caller.userName)) alreadyPlayedNotice();
  firstEntry();
}

}  // namespace qz::game
