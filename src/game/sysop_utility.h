// qzlotto UTILITY: the sysop's menu, to reset the game from scratch and to write qzlotto.cfg and
// sysop.cfg. Answers come from standard input, so the utility can also be scripted.
#pragma once

#include "game/plain_console.h"
#include "game/sysop_utility_input.h"  // UtilityInputEnded
#include "system/clock.h"

namespace qz::game {

// The menu until QUIT or the end of the input; yields the exit status: 0, or 1 when a reset
// could not write a bulletin. Input that ends inside option 2 or 3 writes nothing and ends the
// utility with one line on stderr and ProgramEnd{1}.
int sysopUtility(PlainConsole& screen, platform::Clock& clock);

// Option 1: every game file back to its start, under the game lock, as one step. Yields 1 when
// a bulletin could not be written (one line on stderr says which), else 0.
int resetGame(PlainConsole& screen, platform::Clock& clock);
// Option 2: qzlotto.cfg from four answers.
void writeDoorConfig(PlainConsole& screen);
// Option 3: sysop.cfg from ten answers.
void writeSysopConfig(PlainConsole& screen);

}  // namespace qz::game
