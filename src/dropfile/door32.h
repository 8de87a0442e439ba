// DOOR32.SYS (kind 11), the eleven-line drop file of today's hosts: it names the caller's line
// itself (comm type and handle). Only read; the format has no way back to the host, so the exit
// leaves the file as it was.
#pragma once

#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kDoor32SysLocation = 32;

// Line 1, the comm type.
enum Door32CommType : int { kDoor32Local = 0, kDoor32Serial = 1, kDoor32Telnet = 2 };

void readDoor32Sys(CallerRecord& r, const DropFileReading& reading);
void parseDoor32Sys(CallerRecord& r, std::string_view bytes, platform::Clock& clock);

}  // namespace qz
