// lnumw.dat: how many tickets of the last drawing matched exactly 0 to 6 winning numbers, one
// field line each.
#pragma once

#include <array>

#include "storage/journal.h"

namespace qz::gamedata {

struct MatchCounts {
  std::array<float, 7> counts{};  // counts[k]: tickets with k matches
};

MatchCounts loadMatchCounts();
void saveMatchCounts(const MatchCounts& counts, platform::Journal& journal);

}  // namespace qz::gamedata
