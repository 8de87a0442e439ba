// Seeds: tests/fixtures/dropfile/userinfo.dat
#include "text_round_trip.h"

// Round-trips the input by drop-file kind alone, passing no file name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::kDropUserinfoDat);
  return 0;
}
