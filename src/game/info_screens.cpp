/*
 * Draws the menu's information screens from the visit's lotto values, which must be filled
 * beforehand and are not changed here. Results and the weekly winners end in a shared yes/no
 * question that may open a list, prizes are written over a background file, and help runs through
 * up to three pages. Each screen returns the step that makes the menu loop show its own screen
 * again.
 */
#include "game/info_screens.h"

#include <string>

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/prompts.h"
#include "door/show_file.h"
#include "game/lotto_state.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "system/dos_text.h"

namespace qz::game {

namespace {

// Asks until Y or N; a time-out ends the visit. On Y the list is shown, with a pause at its end.
MenuStep offerList(GameVisit& v, const char* question, int row, int timeout, const char* list) {
  Display(v, question, {.fg = 15, .row = static_cast<i16>(row), .center = true, .markup = true});
  // Any key other than Y or N waits again without repeating the question.
  for (;;) {
    const InputResult reply = GetInput(v, {.maxLen = 1,
                                           .timeoutSecs = timeout,
                                           .autoEnter = true,
                                           .promptRow = 22,
                                           .promptCol = 1,
                                           .promptName = "results"});
    // Tested before the answer, so that an idle caller leaves the visit instead of going round the
    // loop again.
    if (reply.timedOut()) doorExit(v, ExitMode::NoGoodbye);
    std::string answer = platform::upperCase(reply.text);
    if (answer == "Y") {
      ShowFile(v, list, 1, 1);
      return MenuStep::Screen;
    }
    if (answer == "N") return MenuStep::Screen;
  }
}

// A help page shown over a cleared screen; true when the caller chose to stop.
bool helpPage(GameVisit& v, const char* file, bool offerExit) {
  ClearScreen(v, 0);
  ShowFile(v, file, 0, 0);
  if (!offerExit) {
    PressEnter(v);
    // The last page offers no choice, and its caller ignores this result.
    return true;
  }
  return platform::upperCase(PressEnterOrExit(v).text) == "E";
}

}  // namespace

MenuStep showResults(GameVisit& v) {
  ShowFile(v, "lot3.dat", 0, 1);
  for (int i = 0; i < 6; ++i) {
    // Six slots seven columns apart: 19, 26, 33 and on to 54.
    Display(v, v.lotto.winningText[i], {.fg = 12, .row = 10, .col = static_cast<i16>(19 + 7 * i)});
  }
  for (int m = 0; m < 7; ++m) {
    // The seven match counts run down rows 12 to 18.
    Display(v, v.lotto.matchText[m], {.fg = 12, .row = static_cast<i16>(12 + m), .col = 51});
  }
  return offerList(v, "Would you like to see a list of winners? <`Y`/`N`>", 20, 180, "lnumw.txt");
}

MenuStep showWeek(GameVisit& v) {
  ShowFile(v, "lot9.dat", 0, 1);
  return offerList(v, "Would you like to see a list from the last ^7^ days? <`Y`/`N`>", 10, 240,
                   "lotto7.dat");
}

MenuStep showPrizes(GameVisit& v) {
  ShowFile(v, "lot5.dat", 0, 1);
  const gamedata::SysopConfig& s = v.lotto.settings;
  // Pointers avoid copying the texts; the settings they point into belong to the visit and outlive
  // the loop.
  const std::pair<const std::string*, int> lines[] = {
      {&s.prize4Line1, 10}, {&s.prize4Line2, 11}, {&s.prize5Line1, 14},
      {&s.prize5Line2, 15}, {&s.prize6Line1, 18}, {&s.prize6Line2, 19},
  };
  // Centred on its row; a line too long to centre starts at column 4.
  for (const auto& [text, row] : lines) {
    Display(v, *text, {.fg = 15, .row = static_cast<i16>(row), .col = 4, .center = true});
  }
  PressEnter(v);
  return MenuStep::Screen;
}

MenuStep showHelp(GameVisit& v) {
  // Short-circuiting sets the path: E on the first page skips both others, and E on the second
  // skips the third.
  if (!helpPage(v, "lot6.dat", true) && !helpPage(v, "lot7.dat", true))
    helpPage(v, "lot8.dat", false);
  return MenuStep::Screen;
}

}  // namespace qz::game
