// sysop.log: the sysop's log, in blocks that begin with a rule of 56 "=": the big winners of
// each drawing, and each reset.
#pragma once

#include <string>
#include <string_view>

#include "storage/journal.h"
#include "system/clock.h"

namespace qz::gamedata {

// " had 4 numbers guessed correctly!" for 4 to 6 matches (the wording of sysop.log and the day
// files); empty for any other count.
std::string_view bigWinnerText(int matchCount);

// The rule and "BIG WINNERS as of MM-DD-YYYY", as plain lines.
std::string bigWinnersHeading(const platform::LocalTime& now);

// Appends the rule and "LOTTO reset on MM-DD-YYYY".
void appendResetNote(const platform::LocalTime& now, platform::Journal& journal);

// Where the drawing's lines for sysop.log go: one staged append for the whole run.
platform::FileOut& sysopLogAppender(platform::Journal& journal);

}  // namespace qz::gamedata
