// Seeds: tests/fixtures/dropfile/userinfo.dat
#include "dropfile/userinfo.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::fuzz::roundTrip(data, size, qz::parseUserinfoDat, qz::formatUserinfoDat);
  return 0;
}
