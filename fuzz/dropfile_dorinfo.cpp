// Seeds: tests/fixtures/dropfile/dorinfo1.def
#include "dropfile/dorinfo.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::parseDorinfoDef, qz::formatDorinfoDef, "DORINFO3.DEF");
  return 0;
}
