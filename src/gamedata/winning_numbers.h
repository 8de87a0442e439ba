// lnum.dat: the last drawing's six winning numbers in the order drawn, one field line.
#pragma once

#include <array>

#include "storage/journal.h"

namespace qz::gamedata {

struct WinningNumbers {
  std::array<float, 6> numbers{};
};

WinningNumbers loadWinningNumbers();
void saveWinningNumbers(const WinningNumbers& winning, platform::Journal& journal);

}  // namespace qz::gamedata
