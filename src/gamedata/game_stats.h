// lstats.dat: the three running totals, each a field line of one long integer.
#pragma once

#include <cstdint>

namespace qz::platform {
class GameLock;
class Journal;
}  // namespace qz::platform

namespace qz::gamedata {

struct GameStats {
  std::int32_t doorVisits = 0;
  std::int32_t ticketsSold = 0;
  std::int32_t bigWinners = 0;
};

GameStats loadGameStats();

// Replaces lstats.dat; takes the game lock around the write.
void saveGameStats(const GameStats& stats);
// The same, for a caller that already holds the lock.
void saveGameStats(const GameStats& stats, const platform::GameLock& held);
// As part of the nightly run's or the reset's one step.
void saveGameStats(const GameStats& stats, platform::Journal& journal);

// A door visit's totals: its additions applied, under the lock, to lstats.dat as it is now, so
// that what other nodes and the drawing wrote meanwhile is kept. Yields the new totals.
GameStats addToGameStats(std::int32_t doorVisits, std::int32_t ticketsSold);

// total + amount, held to the 32-bit range: a total that can grow no further stays at its
// largest value (and one that can fall no further at its smallest) rather than wrap.
std::int32_t addToTotal(std::int32_t total, std::int32_t amount);

}  // namespace qz::gamedata
