// lotto.log: one line per first entry of a caller and one per drawing.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qz::gamedata {

// "NAME entered door on MM-DD-YYYY at HH:MM:SS"
std::string entryLogText(std::string_view userName, const platform::LocalTime& now);

// Appends "Maintenance run on MM-DD-YYYY at HH:MM:SS" (the drawing spells the file lotto.LOG;
// names match without regard to case, so it is the same file).
void appendMaintenanceLog(const platform::LocalTime& now);

}  // namespace qz::gamedata
