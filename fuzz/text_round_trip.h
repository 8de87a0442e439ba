// The fuzzing of a text drop-file format: any bytes are read into a fresh caller record and
// written back out, which must neither crash nor read out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/drop_formats.h"
#include "dropfile/require_drop_file.h"
#include "fuzz_bytes.h"
#include "system/clock.h"

namespace qz::fuzz {

inline void roundTrip(const std::uint8_t* data, std::size_t size, DropFileKind kind,
                      const std::string& path = {}) {
  platform::FakeClock clock;
  CallerRecord r;
  r.dropFilePath = path;
  try {
    parseDropText(kind, r, bytesOf(data, size), clock);
  } catch (const DropFileRefusal&) {
    return;  // a number out of range: refused, nothing to write back
  }
  r.minutesLeftNow = r.minutesLeft;
  CallerRecord again;
  again.dropFilePath = path;
  parseDropText(kind, again, formatDropText(kind, r), clock);
}

}  // namespace qz::fuzz
