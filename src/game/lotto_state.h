// The game's values for one door visit.
#pragma once

#include <array>
#include <string>

#include "door/visit.h"
#include "gamedata/game_stats.h"
#include "gamedata/sysop_config.h"
#include "system/random.h"

namespace qz::game {

struct LottoState {
  gamedata::SysopConfig settings;
  float ticketsLeft = 0;      // lowered by one per ticket bought
  std::string allowanceText;  // the allowance at start, as shown on the menu; never refreshed
  gamedata::GameStats stats;  // as loaded at first entry, with this visit's additions
  gamedata::GameStats added;  // this visit's additions, applied to lstats.dat when saved
  std::array<std::string, 6> winningText;
  std::array<std::string, 7> matchText;
  std::array<float, 10> ticket{};  // the ticket under entry
  platform::UniformRandom random;
};

// A door visit of the game: the framework's visit and the game's values. The menu's keys and the
// quit paths that save the totals take it by reference.
struct GameVisit : Visit {
  explicit GameVisit(platform::Machine m = {}) : Visit(std::move(m)) {}

  LottoState lotto;
};

}  // namespace qz::game
