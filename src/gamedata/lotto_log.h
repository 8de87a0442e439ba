// The game log: one line per first entry of a caller and one per drawing.
#pragma once

#include <string>
#include <string_view>

#include "storage/journal.h"
#include "system/clock.h"

namespace qz::gamedata {

// The game log's one name. The drawing used to spell it lotto.LOG; names match without regard
// to case, so that was always this file.
inline constexpr const char* kGameLogName = "lotto.log";

// "NAME entered door on MM-DD-YYYY at HH:MM:SS"
std::string entryLogText(std::string_view userName, const platform::LocalTime& now);

// Appends "NAME entered door on ..." for a caller's first entry of the day.
void appendEntryLog(std::string_view userName, const platform::LocalTime& now);

// Appends "Maintenance run on MM-DD-YYYY at HH:MM:SS".
void appendMaintenanceLog(const platform::LocalTime& now, platform::Journal& journal);

}  // namespace qz::gamedata
