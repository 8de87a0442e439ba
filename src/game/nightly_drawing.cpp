/*
 * Draws distinct winning numbers and counts how many of them a ticket holds. The drawing's result
 * is loaded once into a WinningTable, which then answers each ticket by lookup and falls back on
 * comparing pairs for numbers it cannot index. With distinct winning numbers both ways give the
 * same count as the free matchCount.
 */
#include "game/nightly_drawing.h"

#include <cmath>

namespace qz::game {

gamedata::WinningNumbers drawWinningNumbers(float highNumber,
                                            const std::function<double()>& nextRandom) {
  gamedata::WinningNumbers winning;
  auto& w = winning.numbers;
  std::size_t drawn = 0;
  // Ends only if highNumber offers at least w.size() different values; with fewer, each pass meets
  // a repeat and starts over.
  while (drawn < w.size()) {
    // With highNumber 40, r = 0.5 gives 21 and r = 0.999 gives 40; without the + 1 the range would
    // be 0 to 39.
    float number = static_cast<float>(std::floor(nextRandom() * highNumber) + 1);
    bool repeat = false;
    for (std::size_t i = 0; i < drawn; ++i) repeat = repeat || w[i] == number;
    drawn = repeat ? 0 : drawn;
    if (!repeat) w[drawn++] = number;
  }
  return winning;
}

gamedata::WinningNumbers drawWinningNumbers(float highNumber, platform::UniformRandom& random) {
  return drawWinningNumbers(highNumber, [&random] { return random.next(); });
}

int matchCount(const gamedata::WinningNumbers& winning, const gamedata::TicketRecord& ticket) {
  int count = 0;
  for (float t : ticket.numbers) {
    for (float w : winning.numbers) count += t == w ? 1 : 0;
  }
  return count;
}

// Past this the table would cost more memory than the lookups save.
constexpr float kLargestTable = 1 << 20;

WinningTable::WinningTable(const gamedata::WinningNumbers& winning, float highNumber)
    : winning_(winning) {
  if (highNumber >= 1 && highNumber <= kLargestTable) {
    // One slot more than highNumber, so that a number is its own index. Outside the accepted range
    // the table stays empty and each lookup ends in pairs.
    drawn_.assign(static_cast<std::size_t>(highNumber) + 1, 0);
    for (float w : winning.numbers) {
      if (w >= 1 && w <= highNumber) drawn_[static_cast<std::size_t>(w)] = 1;
    }
  }
}

int WinningTable::matchCount(const gamedata::TicketRecord& ticket) const {
  const float limit = static_cast<float>(drawn_.size());
  int count = 0;
  for (float t : ticket.numbers) {
    if (t >= 0 && t < limit) {
      auto index = static_cast<std::size_t>(t);
      // A fraction must not count as its whole part: 7.5 truncates to 7, differs from it, and goes
      // to pairs.
      if (static_cast<float>(index) == t) {
        count += drawn_[index];
        continue;
      }
    }
    count += pairs(t);
  }
  return count;
}

int WinningTable::matchCount(const gamedata::TicketLine& line) const {
  if (!line.doorForm) return matchCount(line.ticket);
  int count = 0;
  for (std::size_t i = 0; i < line.wholeNumbers.size(); ++i) {
    const auto index = static_cast<std::size_t>(line.wholeNumbers[i]);  // never negative
    count += index < drawn_.size() ? drawn_[index] : pairs(line.ticket.numbers[i]);
  }
  return count;
}

int WinningTable::pairs(float number) const {
  int count = 0;
  for (float w : winning_.numbers) count += number == w ? 1 : 0;
  return count;
}

}  // namespace qz::game
