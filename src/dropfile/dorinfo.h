// DORINFOx.DEF (kind 6): 13 lines; the x in the name is the node digit.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kDorinfoDefLocation = 40;

void readDorinfoDef(CallerRecord& r, const DropFileReading& reading);
void writeDorinfoDef(const CallerRecord& r);

// The node and defaults come from r.dropFilePath and the clock.
void parseDorinfoDef(CallerRecord& r, std::string_view bytes, platform::Clock& clock);
std::string formatDorinfoDef(const CallerRecord& r);

}  // namespace qz
