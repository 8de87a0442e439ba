// Seeds: tests/fixtures/dropfile/tribbs.sys
#include "dropfile/tribbs.h"
#include "text_round_trip.h"

// Round-trips the input through a parser and formatter that must describe the same format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::parseTribbsSys, qz::formatTribbsSys);
  return 0;
}
