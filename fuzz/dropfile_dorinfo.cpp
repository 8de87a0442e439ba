// Seeds: tests/fixtures/dropfile/dorinfo1.def
#include "text_round_trip.h"

// Round-trips the fuzzer's bytes by drop-file kind, under the name DORINFO3.DEF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::kDropDorinfoDef, "DORINFO3.DEF");
  return 0;
}
