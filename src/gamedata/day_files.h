// 1day.dat to 7day.dat, the prize winners of the last seven drawings (1day.dat the newest), and
// lotto7.dat, the seven joined.
#pragma once

#include <string>

#include "gamedata/file_commands.h"
#include "system/clock.h"

namespace qz::gamedata {

inline constexpr int kDayFiles = 7;
inline constexpr std::string_view kNotUsedYet = "--=== Not Used Yet ===--";
inline constexpr std::string_view kNoTicketsDayLine = "      No tickets purchased!";

// "1day.dat" for day 1, up to "7day.dat".
std::string dayFileName(int day);

// "--=== PRIZE WINNERS for MM-DD-YYYY ===--"
std::string prizeWinnersHeading(const platform::LocalTime& now);

// Moves every day file one day on: 7day.dat is deleted (it must exist: "File not found"
// otherwise), then 6day.dat is copied to 7day.dat and so on down to 1day.dat to 2day.dat.
Problems shiftDayFiles(platform::Journal& journal);

// Every day file as the reset leaves it: the single line "--=== Not Used Yet ===--".
void resetDayFiles(platform::Journal& journal);

// lotto7.dat: the seven day files joined in order.
Problems joinSevenDayList(platform::Journal& journal);

}  // namespace qz::gamedata
