// The nightly drawing: six different winning numbers, and how many of them a ticket holds.
#pragma once

#include <functional>
#include <vector>

#include "gamedata/tickets.h"
#include "gamedata/winning_numbers.h"
#include "system/random.h"

namespace qz::game {

// Six different numbers from 1 to highNumber (at least 6), in the order drawn. Each is
// floor(r * highNumber) + 1 for the next random value r in [0, 1); a number equal to one drawn
// before it throws the whole pass away and the drawing starts again from the first number.
gamedata::WinningNumbers drawWinningNumbers(float highNumber,
                                            const std::function<double()>& nextRandom);
gamedata::WinningNumbers drawWinningNumbers(float highNumber, platform::UniformRandom& random);

// The number of pairs (winning number, ticket number) that are equal: with ten different ticket
// numbers, how many of them were drawn.
int matchCount(const gamedata::WinningNumbers& winning, const gamedata::TicketRecord& ticket);

// matchCount for many tickets: a whole ticket number up to highNumber is looked up in a table.
class WinningTable {
 public:
  WinningTable(const gamedata::WinningNumbers& winning, float highNumber);
  int matchCount(const gamedata::TicketRecord& ticket) const;
  // The same for a line as read; a line in the door's form is counted on its whole numbers.
  int matchCount(const gamedata::TicketLine& line) const;

 private:
  int pairs(float number) const;

  gamedata::WinningNumbers winning_;
  std::vector<unsigned char> drawn_;  // drawn_[n]: n is a winning number
};

}  // namespace qz::game
