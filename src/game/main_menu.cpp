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
#include "screen/display.h"
#include "screen/screen_state.h"
#include "system/clock.h"
#include "system/dos_text.h"
#include "system/runtime_error.h"

namespace qz::game {

using namespace gamedata;

namespace {

constexpr int kMenuTimeout = 240;
constexpr int kQuitTimeout = 180;

bool ticketsLeftNotZero(GameVisit& v) {
  return v.lotto.ticketsLeft != 0;
}
bool always(GameVisit&) {
  return true;
}

MenuStep quit(GameVisit& v);

MenuStep redraw(GameVisit&) {
  return MenuStep::Screen;
}

// The menu keys, tested in this order on the upper-cased key.
struct MenuKey {
  char key;
  bool (*allowed)(GameVisit&);
  MenuStep (*action)(GameVisit&);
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
InputResult waitForKey(GameVisit& v, int timeout, const char* promptName) {
  return GetInput(v, {.maxLen = 1,
                      .timeoutSecs = timeout,
                      .autoEnter = true,
                      .promptRow = 22,
                      .promptCol = 1,
                      .promptName = promptName});
}

[[noreturn]] void sayGoodbye(GameVisit& v, Color fg, i16 row) {
  Display(v, "Check back tomorrow to see if you {won{!",
          {.fg = fg, .row = row, .center = true, .markup = true});
  Delay(v, 3);
  doorExit(v, ExitMode::Goodbye);
}

// Back to the menu on N; every other way out ends the visit.
MenuStep quit(GameVisit& v) {
  if (v.lotto.ticketsLeft <= 0) {
    saveTotals(v);
    ClearScreen(v, 0);
    sayGoodbye(v, 12, 2);
  }
  ShowFile(v, "lot10.dat", 0, 1);
  DropTypeAhead(v);  // only a key pressed after the question answers it
  Display(v, "Are you sure you want to quit? (`Y`/`N`)",
          {.fg = 15, .beep = true, .row = 10, .center = true, .markup = true});
  for (;;) {
    std::string answer = platform::upperCase(waitForKey(v, kQuitTimeout, "quit question").text);
    if (answer == "N") return MenuStep::Screen;
    if (answer == "Y") {
      saveTotals(v);
      sayGoodbye(v, 15, 14);
    }
  }
}

}  // namespace

void saveTotals(GameVisit& v) {
  // The caller is on the way out: a file that fails now costs the totals, not the goodbye or
  // the drop file the BBS waits for.
  try {
    addToGameStats(v.lotto.added.doorVisits, v.lotto.added.ticketsSold);
  } catch (const RuntimeError& error) {
    recordExitFailure(v, error);
  }
}

void drawMenuFields(GameVisit& v) {
  for (i16 row = 17; row <= 21; ++row) Display(v, "    ", {.fg = 7, .row = row, .col = 37});
  for (i16 row = 17; row <= 21; ++row) Display(v, "    ", {.fg = 7, .row = row, .col = 53});
  Display(v, "  ", {.fg = 15, .row = 19, .col = 64});
  Display(v, "     ", {.fg = 15, .bg = 7, .row = 10, .col = 47});
  Display(v, "     ", {.fg = 15, .bg = 7, .row = 11, .col = 60});
  Display(v, "     ", {.fg = 15, .bg = 7, .row = 12, .col = 37});
  Display(v, "     ", {.fg = 15, .row = 20, .col = 13});
  Display(v, numberText(v.lotto.settings.highNumber), {.fg = 15, .bg = 7, .row = 10, .col = 47});
  Display(v, v.lotto.allowanceText, {.fg = 15, .bg = 7, .row = 11, .col = 60});
  Display(v, numberText(v.lotto.ticketsLeft), {.fg = 15, .bg = 7, .row = 12, .col = 37});
}

void runMenu(GameVisit& v, MenuStep step) {
  for (;;) {
    if (step == MenuStep::Screen) {
      ShowFile(v, "lot4.dat", 0, 1);
      step = MenuStep::Fields;
    }
    if (step == MenuStep::Fields) {
      drawMenuFields(v);
      step = MenuStep::KeyWait;
    }
    const InputResult pressed = waitForKey(v, kMenuTimeout, "menu");
    // A menu left alone ends the visit without the goodbye and without saving the totals.
    if (pressed.timedOut()) doorExit(v, ExitMode::NoGoodbye);
    std::string key = platform::upperCase(pressed.text);
    for (const auto& entry : kMenuKeys) {
      if (key.size() == 1 && key[0] == entry.key && entry.allowed(v)) {
        step = entry.action(v);
        break;
      }
    }
  }
}

void firstEntry(GameVisit& v) {
  // The files the visit needs are read before the caller is recorded as entered, so a missing
  // one locks nobody out for the rest of the day.
  v.lotto.stats = loadGameStats();
  WinningNumbers numbers = loadWinningNumbers();
  MatchCounts counts = loadMatchCounts();
  markEnteredToday(v.caller.userName, v.machine.clock->now());
  v.lotto.stats.doorVisits = addToTotal(v.lotto.stats.doorVisits, 1);
  v.lotto.added.doorVisits = 1;
  for (int i = 0; i < 6; ++i) v.lotto.winningText[i] = numberText(numbers.numbers[i]);
  for (int i = 0; i < 7; ++i) v.lotto.matchText[i] = numberText(counts.counts[i]);

  ClearScreen(v, 0);
  ShowFile(v, "lot1.dat", 0, 0);
  Display(v, numberText(v.lotto.stats.doorVisits), {.fg = 6, .row = 13, .col = 57});
  Display(v, numberText(v.lotto.stats.ticketsSold), {.fg = 6, .row = 16, .col = 60});
  Display(v, numberText(v.lotto.stats.bigWinners), {.fg = 6, .row = 20, .col = 58});
  PressEnter(v);
  runMenu(v, MenuStep::Screen);
}

}  // namespace qz::game
