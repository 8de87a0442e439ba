#include "game/nightly_drawing.h"

#include <cmath>

namespace qz::game {

gamedata::WinningNumbers drawWinningNumbers(float highNumber,
                                            const std::function<double()>& nextRandom) {
  gamedata::WinningNumbers winning;
  auto& w = winning.numbers;
  std::size_t drawn = 0;
  while (drawn < w.size()) {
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

}  // namespace qz::game
