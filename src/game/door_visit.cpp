#include "game/door_visit.h"

#include "caller/caller_record.h"
#include "door/caller_names.h"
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
#include "screen/display.h"
#include "screen/screen_state.h"
#include "system/dos_text.h"
#include "system/random.h"

namespace qz::game {

using namespace gamedata;

namespace {

// The local player's name, asked on the local screen; a name holding a comma is refused.
std::string askLocalName(GameVisit& v) {
  for (;;) {
    Display(v, "Logon Name (Real Name): ", {.fg = 15});
    const InputResult typed = GetInput(v, {.echoFg = 14,
                                           .autoEnter = true,
                                           .promptFg = 15,
                                           .echo = true,
                                           .promptName = "logon name"});
    std::string name = platform::stripBlanks(typed.text);
    if (name.find(',') == std::string::npos) return name;
  }
}

}  // namespace

void alreadyPlayedNotice(GameVisit& v) {
  ShowFile(v, "lot2.dat", 1, 1);
  ClearScreen(v, 0);
  doorExit(v, ExitMode::Goodbye);
}

bool asksForLocalName(const std::string& commandLine) {
  return platform::upperCase(platform::stripBlanks(commandLine)) == "LOCAL";
}

void doorVisit(GameVisit& v, const std::string& commandLine) {
  doorVisit(v, parseDoorCommandLine(commandLine));
}

void doorVisit(GameVisit& v, const DoorCommandLine& words) {
  v.caller.doorTitle = kDoorTitle;
  v.caller.doorVersion = kDoorVersion;
  v.caller.doorId = kDoorId;
  v.timing.KbdTimeout = kKeyboardTimeout;

  doorStartUp(v, words);
  CloseFile1(v);
  v.input.ArrowKeys = 0;
  v.lotto.random.seedForRun();

  // A typed name is made fit as a drop file's is: the records hold it in double quotes.
  if (asksForLocalName(words.line)) v.caller.userName = fittedName(askLocalName(v));
  v.caller.userName = platform::upperCase(v.caller.userName);
  // The game's screens always use ANSI colour and cursor positioning.
  v.caller.ansiTerminal = true;
  v.caller.colorGraphics = true;

  v.lotto.settings = loadSysopConfig();
  v.lotto.ticketsLeft = specialAllowance(v.caller.userName, v.lotto.settings.ticketsPerDay);
  v.lotto.allowanceText = numberText(v.lotto.ticketsLeft);

  if (enteredToday(v.caller.userName)) alreadyPlayedNotice(v);
  firstEntry(v);
}

}  // namespace qz::game
