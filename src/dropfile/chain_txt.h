// CHAIN.TXT (kind 5): 29 lines, only read; the exit leaves the file as it was.
#pragma once

#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"

namespace qz {

inline constexpr i16 kChainTxtLocation = 130;

void readChainTxt(CallerRecord& r, const DropFileReading& reading);
void parseChainTxt(CallerRecord& r, std::string_view bytes);

}  // namespace qz
