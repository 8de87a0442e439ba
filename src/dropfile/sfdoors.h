// SFDOORS.DAT (kind 7): 33 lines.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"

namespace qz {

inline constexpr i16 kSfdoorsDatLocation = 120;

void readSfdoorsDat(CallerRecord& r);
void writeSfdoorsDat(const CallerRecord& r);

void parseSfdoorsDat(CallerRecord& r, std::string_view bytes);
std::string formatSfdoorsDat(const CallerRecord& r);

}  // namespace qz
