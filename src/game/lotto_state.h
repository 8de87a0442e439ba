// The game's values for one door visit.
#pragma once

#include <array>
#include <string>

#include "door/door_state.h"
#include "gamedata/game_stats.h"
#include "gamedata/sysop_config.h"
#include "platform/random.h"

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

// The one game state of the visit. Process-wide: the menu's keys are a table of plain functions,
// and the quit paths that save the totals are reached from the exit's callers.
inline LottoState Lotto;

// A visit from scratch: the framework's state (freshDoorVisit) and the game's.
inline void freshVisit() {
  freshDoorVisit();
  Lotto = LottoState{};
}

}  // namespace qz::game
