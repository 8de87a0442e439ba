// GTUSER.BBS (kind 9): one line of blank-separated parts, only read. Start-up has already taken
// the port and node from the door configuration file.
#pragma once

#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kGtuserBbsLocation = 45;

// A line with too few blanks for its parts is run-time error 5 at location 45.
void readGtuserBbs(CallerRecord& r, const DropFileReading& reading);
void parseGtuserBbs(CallerRecord& r, std::string_view bytes, platform::Clock& clock);

}  // namespace qz
