// lnum.dat: the last drawing's six winning numbers in the order drawn, one field line.
#pragma once

#include <array>

namespace qz::gamedata {

struct WinningNumbers {
  std::array<float, 6> numbers{};
};

WinningNumbers loadWinningNumbers();
void saveWinningNumbers(const WinningNumbers& winning);

}  // namespace qz::gamedata
