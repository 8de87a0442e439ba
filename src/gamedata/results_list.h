// lnumw.txt: the last drawing's results and winners list that callers read.
#pragma once

#include <string>
#include <string_view>

#include "gamedata/winning_numbers.h"
#include "storage/journal.h"
#include "system/clock.h"

namespace qz::gamedata {

// The first five lines: the date, the time the run started, an empty line, the winning numbers
// in drawing order (plain numbers joined by " - "), an empty line.
std::string resultsHeading(const platform::LocalTime& now, const WinningNumbers& winning);

// " had 1 number guessed correctly!" ... for 1 to 6 matches (this file's own wording); empty for
// any other count.
std::string_view matchResultText(int matchCount);

// "Maintenance completed at HH:MM:SS"
std::string completedLine(const platform::LocalTime& now);

// What follows the heading after a drawing without tickets.
std::string noTicketsResults();

// lnumw.txt as the reset leaves it.
void saveResetResults(const platform::LocalTime& now, platform::Journal& journal);

}  // namespace qz::gamedata
