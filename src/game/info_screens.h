// The menu's information screens: the last drawing's results, the week's winners, the prizes
// and the help pages. Each ends at the menu screen (a time-out at a question ends the visit).
#pragma once

#include "game/main_menu.h"

namespace qz::game {

MenuStep showResults();  // V
MenuStep showWeek();     // W
MenuStep showPrizes();   // S
MenuStep showHelp();     // H

}  // namespace qz::game
