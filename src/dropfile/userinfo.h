// USERINFO.DAT (kind 8): 19 lines that come with a DOOR.SYS in the same directory. The DOOR.SYS
// is read first (see readDropFile); USERINFO.DAT's values then replace its ones, and only
// USERINFO.DAT is written back.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"

namespace qz {

inline constexpr i16 kUserinfoDatLocation = 75;

void readUserinfoDat(CallerRecord& r, const DropFileReading& reading);
void writeUserinfoDat(const CallerRecord& r);

void parseUserinfoDat(CallerRecord& r, std::string_view bytes);
std::string formatUserinfoDat(const CallerRecord& r);

}  // namespace qz
