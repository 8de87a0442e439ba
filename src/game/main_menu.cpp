#include "game/main_menu.h"

#include <string>

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/get_input.h"
#include "door/prompts.h"
#include "door/show_file.h"
#include "door/time_guard.h"
#include "game/info_screens.h"
#include "game/lotto_state.h"
#include "game/ticket_purchase.h"
#include "gamedata/entered_today.h"
#include "gamedata/game_stats.h"
#include "gamedata/match_counts.h"
#include "gamedata/text_record.h"
#include "gamedata/winning_numbers.h"
#include "platform/clock.h"
#include "platform/dos_text.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace qz::game {

using namespace gamedata;

namespace {

constexpr int kMenuTimeout = 240;
constexpr int kQuitTimeout = 180;

bool ticketsLeftNotZero() {
  return Lotto.ticketsLeft != 0;
}
bool always() {
  return true;
}

[[noreturn]] void quit();

MenuStep redraw() {
  return MenuStep::Screen;
}
MenuStep quitKey() {
  quit();
}

// The menu keys, tested in this order on the upper-cased key.
struct MenuKey {
  char key;
  bool (*allowed)();
  MenuStep (*action)();
};

const MenuKey kMenuKeys[] = {
    {'R', always, redraw},                       // redraw the menu screen
    {'Q', always, quitKey},                      // quit
    {'V', always, showResults},                  // results of the last drawing
    {'S', always, showPrizes},                   // prizes
    {'H', always, showHelp},                     // help pages
    {'P', ticketsLeftNotZero, typedTicket},      // buy a ticket, numbers typed
    {'W', always, showWeek},                     // winners of the last seven days
    {'C', ticketsLeftNotZero, quickPickTicket},  // buy a ticket, quick pick
};

// One key from either side, nothing echoed.
void waitForKey(int timeout) {
  GetInput(1, timeout, 0, 0, 1, "", 0, 0, 22, 1, 0);
}

[[noreturn]] void sayGoodbye(int fg, int row) {
  Display("Check back tomorrow to see if you {won{!", fg, 0, 0, 0, row, 0, 0, 1, 0, 1);
  Delay(3);
  doorExit("Y");
}

[[noreturn]] void quit() {
  if (Lotto.ticketsLeft <= 0) {
    saveTotals();
    ClearScreen(0);
    sayGoodbye(12, 2);
  }
  ShowFile("lot10.dat", 0, 1);
  Display("Are you sure you want to quit? (`Y`/`N`)", 15, 0, 0, 1, 10, 0, 0, 1, 0, 1);
  for (;;) {
    waitForKey(kQuitTimeout);
    std::string answer = platform::upperCase(InputLine);
    if (answer == "N") runMenu(MenuStep::Screen);
    if (answer == "Y") {
      saveTotals();
      sayGoodbye(15, 14);
    }
  }
}

}  // namespace

void saveTotals() {
  addToGameStats(Lotto.added.doorVisits, Lotto.added.ticketsSold);
}

void drawMenuFields() {
  for (int i = 1; i <= 5; ++i) Display("    ", 7, 0, 0, 0, 16 + i, 37, 0, 0, 0, 0);
  for (int i = 1; i <= 5; ++i) Display("    ", 7, 0, 0, 0, 16 + i, 53, 0, 0, 0, 0);
  Display("  ", 15, 0, 0, 0, 19, 64, 0, 0, 0, 0);
  Display("     ", 15, 7, 0, 0, 10, 47, 0, 0, 0, 0);
  Display("     ", 15, 7, 0, 0, 11, 60, 0, 0, 0, 0);
  Display("     ", 15, 7, 0, 0, 12, 37, 0, 0, 0, 0);
  Display("     ", 15, 0, 0, 0, 20, 13, 0, 0, 0, 0);
  Display(numberText(Lotto.settings.highNumber), 15, 7, 0, 0, 10, 47, 0, 0, 0, 0);
  Display(Lotto.allowanceText, 15, 7, 0, 0, 11, 60, 0, 0, 0, 0);
  Display(numberText(Lotto.ticketsLeft), 15, 7, 0, 0, 12, 37, 0, 0, 0, 0);
}

void runMenu(MenuStep step) {
  for (;;) {
    if (step == MenuStep::Screen) {
      ShowFile("lot4.dat", 0, 1);
      step = MenuStep::Fields;
    }
    if (step == MenuStep::Fields) {
      drawMenuFields();
      step = MenuStep::KeyWait;
    }
    waitForKey(kMenuTimeout);
    // A menu left alone ends the visit without the goodbye and without saving the totals.
    if (InputLine == "-1") doorExit("N");
    std::string key = platform::upperCase(InputLine);
    for (const auto& entry : kMenuKeys) {
      if (key.size() == 1 && key[0] == entry.key && entry.allowed()) {
        step = entry.action();
        break;
      }
    }
  }
}

void firstEntry() {
  // The files the visit needs are read before the caller is recorded as entered, so a missing
  // one locks nobody out for the rest of the day.
  Lotto.stats = loadGameStats();
  WinningNumbers numbers = loadWinningNumbers();
  MatchCounts counts = loadMatchCounts();
  markEnteredToday(Caller.userName, platform::current().clock->now());
  Lotto.stats.doorVisits += 1;
  Lotto.added.doorVisits = 1;
  for (int i = 0; i < 6; ++i) Lotto.winningText[i] = numberText(numbers.numbers[i]);
  for (int i = 0; i < 7; ++i) Lotto.matchText[i] = numberText(counts.counts[i]);

  ClearScreen(0);
  ShowFile("lot1.dat", 0, 0);
  Display(numberText(Lotto.stats.doorVisits), 6, 0, 0, 0, 13, 57, 0, 0, 0, 0);
  Display(numberText(Lotto.stats.ticketsSold), 6, 0, 0, 0, 16, 60, 0, 0, 0, 0);
  Display(numberText(Lotto.stats.bigWinners), 6, 0, 0, 0, 20, 58, 0, 0, 0, 0);
  PressEnter();
  runMenu(MenuStep::Screen);
}

}  // namespace qz::game
