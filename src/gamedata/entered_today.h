// lptoday.dat: the callers who entered the door today, one plain line each.
#pragma once

#include <string>
#include <string_view>

#include "storage/journal.h"
#include "system/clock.h"

namespace qz::gamedata {

// The names that stand for nobody after a drawing and after a reset.
inline constexpr std::string_view kDrawingPlaceholder = "JOHN NOBODY";
inline constexpr std::string_view kResetPlaceholder = "JOE NOBODY";

// Whether a line of lptoday.dat (blanks at its ends aside) is userName exactly.
bool enteredToday(const std::string& userName);

// A caller's first entry of the day: the entry line to lotto.log, then the name to lptoday.dat,
// under the game lock; false, with nothing written, when lptoday.dat already holds the name
// (another node's visit of the same caller got there first).
bool markEnteredToday(const std::string& userName, const platform::LocalTime& now);

// Starts a new day: lptoday.dat becomes the single placeholder line.
void resetEnteredToday(std::string_view placeholder, platform::Journal& journal);

}  // namespace qz::gamedata
