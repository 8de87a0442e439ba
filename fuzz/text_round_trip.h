// The fuzzing of a text drop-file format: any bytes are read into a fresh caller record and
// written back out, which must neither crash nor read out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "fuzz_bytes.h"

namespace qz::fuzz {

template <class Parse, class Format>
void roundTrip(const std::uint8_t* data, std::size_t size, Parse parse, Format format,
               const std::string& path = {}) {
  CallerRecord r;
  r.dropFilePath = path;
  parse(r, bytesOf(data, size));
  r.minutesLeftNow = r.minutesLeft;
  CallerRecord again;
  again.dropFilePath = path;
  parse(again, format(r));
}

}  // namespace qz::fuzz
