#include "game/main_menu.h"

#include <string>

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/door_state.h"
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

MenuStep quit();

MenuStep redraw() {
  return MenuStep::Screen;
}

// The menu keys, tested in this order on the upper-cased key.
struct MenuKey {
  char key;
  bool (*allowed)();
  MenuStep (*action)();
};

const MenuKey kMenuKeys[] = {
    {'R', always, redraw},                       // redraw the menu screen
    {'Q', always, quit},                         // quit; N goes back to the menu
    {'V', always, showResults},                  // results of the last drawing
    {'S', always, showPrizes},                   // prizes
    {'H', always, showHelp},                     // help pages
    {'P', ticketsLeftNotZero, typedTicket},      // buy a ticket, numbers typed
    {'W', always, showWeek},                     // winners of the last seven days
    {'C', ticketsLeftNotZero, quickPickTicket},  // buy a ticket, quick pick
};

// One key from either side, nothing echoed.
void waitForKey(int timeout) {
  GetInput(
      {.maxLen = 1, .timeoutSecs = timeout, .autoEnter = true, .promptRow = 22, .promptCol = 1});
}

[[noreturn]] void sayGoodbye(Color fg, i16 row) {
  Display("Check back tomorrow to see if you {won{!",
          {.fg = fg, .row = row, .center = true, .markup = true});
  Delay(3);
  doorExit("Y");
}

// Back to the menu on N; every other way out ends the visit.
MenuStep quit() {
  if (Lotto.ticketsLeft <= 0) {
    saveTotals();
    ClearScreen(0);
    sayGoodbye(12, 2);
  }
  ShowFile("lot10.dat", 0, 1);
  Display("Are you sure you want to quit? (`Y`/`N`)",
          {.fg = 15, .beep = true, .row = 10, .center = true, .markup = true});
  for (;;) {
    Door.promptName = "quit question";
    waitForKey(kQuitTimeout);
    std::string answer = platform::upperCase(Screen.InputLine);
    if (answer == "N") return MenuStep::Screen;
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
  for (i16 row = 17; row <= 21; ++row) Display("    ", {.fg = 7, .row = row, .col = 37});
  for (i16 row = 17; row <= 21; ++row) Display("    ", {.fg = 7, .row = row, .col = 53});
  Display("  ", {.fg = 15, .row = 19, .col = 64});
  Display("     ", {.fg = 15, .bg = 7, .row = 10, .col = 47});
  Display("     ", {.fg = 15, .bg = 7, .row = 11, .col = 60});
  Display("     ", {.fg = 15, .bg = 7, .row = 12, .col = 37});
  Display("     ", {.fg = 15, .row = 20, .col = 13});
  Display(numberText(Lotto.settings.highNumber), {.fg = 15, .bg = 7, .row = 10, .col = 47});
  Display(Lotto.allowanceText, {.fg = 15, .bg = 7, .row = 11, .col = 60});
  Display(numberText(Lotto.ticketsLeft), {.fg = 15, .bg = 7, .row = 12, .col = 37});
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
    Door.promptName = "menu";
    waitForKey(kMenuTimeout);
    // A menu left alone ends the visit without the goodbye and without saving the totals.
    if (Screen.InputLine == "-1") doorExit("N");
    std::string key = platform::upperCase(Screen.InputLine);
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
  Display(numberText(Lotto.stats.doorVisits), {.fg = 6, .row = 13, .col = 57});
  Display(numberText(Lotto.stats.ticketsSold), {.fg = 6, .row = 16, .col = 60});
  Display(numberText(Lotto.stats.bigWinners), {.fg = 6, .row = 20, .col = 58});
  PressEnter();
  runMenu(MenuStep::Screen);
}

}  // namespace qz::game
