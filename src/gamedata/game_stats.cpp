/*
 * Keeps the game's three totals on disk and in step between nodes. The saves all write the same
 * text and differ in how it gets to disk: under a lock taken here, under a lock the caller holds,
 * or through a journal. A visit's additions are read, added and written inside one lock.
 */
#include "gamedata/game_stats.h"

#include <algorithm>

#include "gamedata/text_record.h"
#include "storage/files.h"
#include "storage/game_lock.h"
#include "storage/journal.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "lstats.dat";

std::string gameStatsText(const GameStats& stats) {
  return FieldLine().number(stats.doorVisits).line() +
         FieldLine().number(stats.ticketsSold).line() + FieldLine().number(stats.bigWinners).line();
}

}  // namespace

std::int32_t addToTotal(std::int32_t total, std::int32_t amount) {
  // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 makes 2147483648,
  // which the clamp brings back to 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(total) + amount;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

GameStats loadGameStats() {
  TextReader reader = TextReader::open(kFile);
  GameStats stats;
  stats.doorVisits = reader.readLong();
  stats.ticketsSold = reader.readLong();
  stats.bigWinners = reader.readLong();
  return stats;
}

void saveGameStats(const GameStats& stats) {
  platform::GameLock lock;
  saveGameStats(stats, lock);
}

void saveGameStats(const GameStats& stats, const platform::GameLock&) {
  platform::writeFileAtomic(kFile, gameStatsText(stats));
}

void saveGameStats(const GameStats& stats, platform::Journal& journal) {
  journal.replace(kFile, gameStatsText(stats));
}

GameStats addToGameStats(std::int32_t doorVisits, std::int32_t ticketsSold) {
  platform::GameLock lock;
  // Read only once the lock is held; a read before it could miss another node's additions, and the
  // save would then undo them.
  GameStats stats = loadGameStats();
  stats.doorVisits = addToTotal(stats.doorVisits, doorVisits);
  stats.ticketsSold = addToTotal(stats.ticketsSold, ticketsSold);
  saveGameStats(stats, lock);
  return stats;
}

}  // namespace qz::gamedata
