// TRIBBS.SYS (kind 10): 18 lines, read without stripping blanks except where a line says so.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"

namespace qz {

inline constexpr i16 kTribbsSysLocation = 73;

void readTribbsSys(CallerRecord& r);
void writeTribbsSys(const CallerRecord& r);

void parseTribbsSys(CallerRecord& r, std::string_view bytes);
std::string formatTribbsSys(const CallerRecord& r);

}  // namespace qz
