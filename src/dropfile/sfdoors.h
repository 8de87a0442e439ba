// SFDOORS.DAT (kind 7): 33 lines.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "platform/clock.h"

namespace qz {

inline constexpr i16 kSfdoorsDatLocation = 120;

void readSfdoorsDat(CallerRecord& r, const DropFileReading& reading);
void writeSfdoorsDat(const CallerRecord& r);

void parseSfdoorsDat(CallerRecord& r, std::string_view bytes, platform::Clock& clock);
std::string formatSfdoorsDat(const CallerRecord& r);

}  // namespace qz
