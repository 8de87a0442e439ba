// TRIBBS.SYS (kind 10): 18 lines, read without stripping blanks except where a line says so.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kTribbsSysLocation = 73;

void readTribbsSys(CallerRecord& r, const DropFileReading& reading);
void writeTribbsSys(const CallerRecord& r);

void parseTribbsSys(CallerRecord& r, std::string_view bytes, platform::Clock& clock);
std::string formatTribbsSys(const CallerRecord& r);

}  // namespace qz
