// CALLINFO.BBS (kind 4): 36 lines, read and written on their own. Line 2 holds the speed as a
// one-digit code.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"

namespace qz {

inline constexpr i16 kCallinfoBbsLocation = 20;

void readCallinfoBbs(CallerRecord& r, const DropFileReading& reading);
// Always 36 lines, whatever the file that was read had.
void writeCallinfoBbs(const CallerRecord& r);

void parseCallinfoBbs(CallerRecord& r, std::string_view bytes);
std::string formatCallinfoBbs(const CallerRecord& r);

}  // namespace qz
