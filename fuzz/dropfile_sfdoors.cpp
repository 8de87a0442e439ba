// Seeds: tests/fixtures/dropfile/sfdoors.dat
#include "dropfile/sfdoors.h"
#include "text_round_trip.h"

// Hands the shared round trip this format's own parser and formatter instead of a kind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::parseSfdoorsDat, qz::formatSfdoorsDat);
  return 0;
}
