// Buying a ticket from the menu: ten different numbers from 1 to the high number, typed by the
// caller (key P) or drawn by quick pick (key C), then confirmed.
#pragma once

#include <string>

#include "game/main_menu.h"

namespace qz::game {

struct GameVisit;

MenuStep quickPickTicket(GameVisit& v);
MenuStep typedTicket(GameVisit& v);

// The value of a typed entry: leading blanks skipped, the longest leading decimal number taken,
// 0 when the text does not begin with one.
double typedValue(const std::string& text);

}  // namespace qz::game
