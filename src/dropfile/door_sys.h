// DOOR.SYS, the 52-line drop file of many BBS programs (kind 3). Its reader also runs first for
// USERINFO.DAT, on the DOOR.SYS beside it.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kDoorSysLocation = 30;

// Reads the DOOR.SYS at r.dropFilePath (kind 3); a missing file ends the program.
void readDoorSys(CallerRecord& r, const DropFileReading& reading);
// Rewrites r.dropFilePath: 32 lines, 33 with a main directory, 52 with a general one as well.
void writeDoorSys(const CallerRecord& r);

// The same, on the file's bytes and text.
void parseDoorSys(CallerRecord& r, std::string_view bytes, platform::Clock& clock);
std::string formatDoorSys(const CallerRecord& r);

}  // namespace qz
