/*
 * Checks the nightly draw of six winning numbers and the counting of a ticket's matches.
 * drawWinningNumbers takes its random source as a callable, so the tests can feed it scripted
 * values, fixed edge values or a seeded generator. For counting, the plain matchCount is checked
 * against known results first and then serves as the reference for WinningTable over thousands of
 * random tickets.
 */
#include "game/nightly_drawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qz::game {
namespace {

// Random values that give the number n for highNumber 10: (n - 1) / 10 plus a little.
std::function<double()> scripted(std::vector<int> numbers, std::size_t* used = nullptr) {
  // std::function may copy its callable, so the position is shared: every copy goes on from the
  // same place in the script.
  auto values = std::make_shared<std::vector<int>>(std::move(numbers));
  auto next = std::make_shared<std::size_t>(0);
  return [values, next, used] {
    // at() throws when a draw asks for more values than the script holds, instead of reading past
    // its end.
    int n = values->at((*next)++);
    if (used) *used = *next;
    // The 0.05 puts the value mid-step, clear of rounding at the borders: 4 gives 0.35, and 0.35 *
    // 10 = 3.5 is cut to 3, plus 1 is 4.
    return (n - 1) / 10.0 + 0.05;
  };
}

TEST(Drawing, SixDifferentNumbersInTheOrderDrawn) {
  auto winning = drawWinningNumbers(10, scripted({10, 3, 7, 1, 9, 2}));
  EXPECT_EQ(winning.numbers, (std::array<float, 6>{10, 3, 7, 1, 9, 2}));
}

TEST(Drawing, ARepeatStartsTheWholePassAgain) {
  struct Case {
    std::vector<int> values;
    std::array<float, 6> winning;
    std::size_t used;
  };
  // used shows where the pass restarted: in the first row two values are thrown away and six kept,
  // 8 in all. The 4 may then be drawn again, as nothing is remembered from the dropped pass.
  const Case cases[] = {
      {{4, 4, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 8},
      // The fifth number repeats the first: all five are thrown away, not only the fifth.
      {{1, 2, 3, 4, 1, 6, 5, 4, 3, 2, 1}, {6, 5, 4, 3, 2, 1}, 11},
      {{9, 8, 7, 6, 5, 9, 9, 8, 7, 6, 5, 4}, {9, 8, 7, 6, 5, 4}, 12},
  };
  for (const auto& c : cases) {
    std::size_t used = 0;
    auto winning = drawWinningNumbers(10, scripted(c.values, &used));
    EXPECT_EQ(winning.numbers, c.winning);
    EXPECT_EQ(used, c.used);
  }
}

TEST(Drawing, EdgesOfTheRange) {
  // 0.0 must give 1 and not 0. 0.999999999 * 49 is just under 49 and must give 49; rounded to
  // float first, it would become 1.0 and give 50.
  std::vector<double> values = {0.0, 0.999999999, 0.5, 0.2, 0.4, 0.7};
  std::size_t i = 0;
  auto winning = drawWinningNumbers(49, [&] { return values[i++]; });
  EXPECT_EQ(winning.numbers, (std::array<float, 6>{1, 49, 25, 10, 20, 35}));
}

TEST(Drawing, SeededGeneratorGivesTheSameNightTwice) {
  // Drawing advances a generator, so the same night needs two of them with equal seeds.
  platform::UniformRandom a(2), b(2);
  auto first = drawWinningNumbers(49, a);
  EXPECT_EQ(first.numbers, drawWinningNumbers(49, b).numbers);
  for (float n : first.numbers) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 49);
  }
}

TEST(Drawing, MatchCountCountsEqualPairs) {
  gamedata::WinningNumbers winning{{40, 3, 17, 9, 49, 1}};
  struct Case {
    std::array<float, 10> numbers;
    int matches;
  };
  // Pairs are counted, not distinct numbers: in the last row seven 1s, two 3s and one 9 make 10.
  const Case cases[] = {
      {{2, 4, 5, 6, 7, 8, 10, 11, 12, 13}, 0}, {{1, 2, 4, 5, 6, 7, 8, 10, 11, 12}, 1},
      {{49, 9, 17, 3, 40, 2, 4, 5, 6, 7}, 5},  {{1, 3, 9, 17, 40, 49, 2, 4, 5, 6}, 6},
      {{1, 1, 1, 1, 1, 1, 1, 3, 3, 9}, 10},  // repeated numbers, which the door never writes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchCount(winning, {"X", c.numbers}), c.matches);
  }
}

TEST(Drawing, TheTableCountsAsThePairsDo) {
  gamedata::WinningNumbers winning{{40, 3, 17, 9, 49, 1}};
  WinningTable table(winning, 49);
  WinningTable noTable(winning, 2e6f);  // too large for a table: pairs counted
  platform::UniformRandom random(5);
  // Whole numbers in and out of range, fractions near the winners, repeats.
  const float odd[] = {0, -3, 50, 1000, 3.5f, 16.999f, 17.0001f, 49, 1};
  for (int i = 0; i < 2000; ++i) {
    gamedata::TicketRecord ticket{"X", {}};
    for (float& n : ticket.numbers) {
      // About four in five are whole numbers from 1 to 49. The rest include 3.5 and 16.999, which
      // must not count as 3 or 17 by being cut or rounded to a table index.
      n = random.next() < 0.8 ? static_cast<float>(static_cast<int>(random.next() * 49) + 1)
                              : odd[static_cast<int>(random.next() * 9)];
    }
    EXPECT_EQ(table.matchCount(ticket), matchCount(winning, ticket));
    EXPECT_EQ(noTable.matchCount(ticket), matchCount(winning, ticket));
  }
}

TEST(Drawing, ALineInTheDoorsFormCountsAsItsTicketDoes) {
  gamedata::WinningNumbers winning{{40, 3, 17, 9, 49, 1}};
  const WinningTable table(winning, 49);
  const WinningTable noTable(winning, 2e6f);
  platform::UniformRandom random(11);
  // Numbers in the table and past it (the door's form allows nine digits).
  const std::int32_t far[] = {0, 50, 63, 64, 1000, 1 << 20, 999999999};
  for (int i = 0; i < 2000; ++i) {
    // The line is built by hand, so the flags and both forms of each number must be set to agree,
    // as the counts are compared across them.
    gamedata::TicketLine line;
    line.wellFormed = true;
    line.doorForm = true;
    for (std::size_t n = 0; n < line.wholeNumbers.size(); ++n) {
      const std::int32_t whole = random.next() < 0.8 ? static_cast<int>(random.next() * 49) + 1
                                                     : far[static_cast<int>(random.next() * 7)];
      line.wholeNumbers[n] = whole;
      line.ticket.numbers[n] = static_cast<float>(whole);
    }
    const int plain = matchCount(winning, line.ticket);
    EXPECT_EQ(table.matchCount(line), plain);
    EXPECT_EQ(noTable.matchCount(line), plain);
    line.doorForm = false;  // then only the ticket's values count
    EXPECT_EQ(table.matchCount(line), plain);
  }
}

}  // namespace
}  // namespace qz::game
