// qzlotto LOTTO: the nightly drawing and maintenance. It draws the winning numbers, checks the
// day's tickets, writes the results, the winners lists, the statistics, the bulletins and the
// seven-day list, and starts a new game day.
#pragma once

#include "game/plain_console.h"
#include "platform/clock.h"

namespace qz::game {

// The whole run, holding the game lock throughout. Before it changes anything it checks what it
// needs (7day.dat, a sysop.cfg of ten lines with a whole highNumber of at least 6, lstats.dat); a
// missing file stops it with a RuntimeError, a wrong highNumber with one line on stderr and
// ProgramEnd{1}, and every file is left as it was.
void nightlyMaintenance(PlainConsole& screen, platform::Clock& clock);

}  // namespace qz::game
