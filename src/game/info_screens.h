// The menu's information screens: the last drawing's results, the week's winners, the prizes
// and the help pages. Each ends at the menu screen (a time-out at a question ends the visit).
#pragma once

#include "game/main_menu.h"

namespace qz::game {

struct GameVisit;

MenuStep showResults(GameVisit& v);  // V
MenuStep showWeek(GameVisit& v);     // W
MenuStep showPrizes(GameVisit& v);   // S
MenuStep showHelp(GameVisit& v);     // H

}  // namespace qz::game
