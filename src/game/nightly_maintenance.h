// qzlotto LOTTO: the nightly drawing and maintenance. It draws the winning numbers, checks the
// day's tickets, writes the results, the winners lists, the statistics, the bulletins and the
// seven-day list, and starts a new game day.
#pragma once

#include "game/plain_console.h"
#include "system/clock.h"

namespace qz::game {

// The whole run, holding the game lock throughout, as one step (storage/journal): it checks what
// it needs (7day.dat, a sysop.cfg of ten lines with a whole highNumber of at least 6,
// lstats.dat), stages every change, and makes them all at the end. A missing file or any fault
// on the way (a write error, a total in lstats.dat beyond 32 bits) stops it with a RuntimeError, a
// wrong highNumber with one line on stderr and ProgramEnd{1}; either way every file is left as it
// was. Yields the exit status: 0, or 1 when a bulletin could not be written (one line on stderr
// says which; everything else is done).
int nightlyMaintenance(PlainConsole& screen, platform::Clock& clock);

}  // namespace qz::game
