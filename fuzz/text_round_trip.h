// The fuzzing of a text drop-file format: any bytes are read into a fresh caller record and
// written back out, which must neither crash nor read out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/caller_record.h"

namespace qz::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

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
