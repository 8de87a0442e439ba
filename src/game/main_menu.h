// The body of a visit: the first entry of the day, the opening screen and the menu loop.
#pragma once

namespace qz::game {

struct GameVisit;

// Where the menu goes on after a key's action.
enum class MenuStep {
  Screen,   // show lot4.dat again, then the fields
  Fields,   // redraw the fields over the screen that is there
  KeyWait,  // wait for the next key
};

// Records the entry, shows the totals on the opening screen and runs the menu; never returns.
[[noreturn]] void firstEntry(GameVisit& v);

// The menu loop from the given step; never returns (the visit ends through the exit).
[[noreturn]] void runMenu(GameVisit& v, MenuStep step);

// Writes the menu's fields (the blank ticket slots, the high number, allowance, tickets left).
void drawMenuFields(GameVisit& v);

// Saves this visit's additions to the totals; a failure is recorded for the exit to report, and
// the visit goes on to its goodbye.
void saveTotals(GameVisit& v);

}  // namespace qz::game
