// The fuzzing of a text drop-file format: any bytes are read into a fresh caller record and
// written back out, which must neither crash nor read out of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "caller/caller_record.h"
#include "fuzz_bytes.h"
#include "platform/clock.h"

namespace qz::fuzz {

// Runs a parser, with a fixed clock for one that takes the time.
template <class Parse>
void parseWith(Parse parse, CallerRecord& r, std::string_view bytes) {
  if constexpr (std::is_invocable_v<Parse, CallerRecord&, std::string_view, platform::Clock&>) {
    platform::FakeClock clock;
    parse(r, bytes, clock);
  } else {
    parse(r, bytes);
  }
}

template <class Parse, class Format>
void roundTrip(const std::uint8_t* data, std::size_t size, Parse parse, Format format,
               const std::string& path = {}) {
  CallerRecord r;
  r.dropFilePath = path;
  parseWith(parse, r, bytesOf(data, size));
  r.minutesLeftNow = r.minutesLeft;
  CallerRecord again;
  again.dropFilePath = path;
  parseWith(parse, again, format(r));
}

}  // namespace qz::fuzz
